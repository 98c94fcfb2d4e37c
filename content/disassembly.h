// A block of machine code as a listing: one instruction after another from
// its first byte, and the bytes too few to be one at its end as data.
#ifndef CONTENT_DISASSEMBLY_H_
#define CONTENT_DISASSEMBLY_H_

#include <cstddef>

struct DisassemblyLine {
  unsigned address;
  const unsigned char* bytes;
  std::size_t length;
  const char* text;  // "LD HL,1200h", or "DB 21h,00h" for the bytes at the end
};

using DisassemblyLineFunction = bool (*)(const DisassemblyLine& line, void* context);

// Gives each line of `size` bytes loaded at `load` to `line`, in order,
// stopping early when it returns false. Returns false when it stopped early.
bool disassemble(const unsigned char* data, std::size_t size, unsigned load, DisassemblyLineFunction line,
                 void* context);

#endif  // CONTENT_DISASSEMBLY_H_

// The listing's sweep: each instruction starts where the one before ended.
#include "content/disassembly.h"

#include <cstdio>

#include "content/z80_disassembler.h"

// Steps through the block with decode_z80, hands each instruction to the callback and moves on by
// its length; a tail too short to decode goes out as one DB line.
bool disassemble(const unsigned char* data, std::size_t size, unsigned load, DisassemblyLineFunction line,
                 void* context) {
  std::size_t at = 0;
  while (at < size) {
    const unsigned address = (load + static_cast<unsigned>(at)) & 0xFFFF;
    Z80Instruction instruction = decode_z80(data + at, size - at, address);
    if (instruction.length == 0) {
      // Fewer bytes than the instruction they begin: data.
      instruction.length = size - at;
      std::size_t used = static_cast<std::size_t>(std::snprintf(instruction.text, sizeof instruction.text, "DB "));
      for (std::size_t i = 0; i < instruction.length; ++i) {
        const unsigned byte = data[at + i];
        // A byte from A0 up gets a leading 0 so that its number starts with a digit: 21 C3 gives
        // "DB 21h,0C3h".
        used += static_cast<std::size_t>(std::snprintf(instruction.text + used, sizeof instruction.text - used,
                                                       "%s%s%02Xh", i == 0 ? "" : ",", byte >= 0xA0 ? "0" : "", byte));
      }
    }
    // The text lives in this pass's `instruction`, so a callback that keeps it must copy it.
    if (!line({address, data + at, instruction.length, instruction.text}, context)) return false;
    at += instruction.length;
  }
  return true;
}

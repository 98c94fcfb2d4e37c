// One Z80 instruction from its bytes to its text in Zilog syntax, with
// hexadecimal numbers ("LD HL,1200h"), the undocumented instructions named
// as the Z80 references name them (IXH, SLL, "RLC (IX+05h),B", "IN F,(C)").
#ifndef CONTENT_Z80_DISASSEMBLER_H_
#define CONTENT_Z80_DISASSEMBLER_H_

#include <cstddef>

constexpr std::size_t kLongestZ80Instruction = 4;

struct Z80Instruction {
  // 0: the bytes end before the instruction does. An index prefix that
  // changes nothing (DD 00) is an instruction of its own here, "DB 0DDh":
  // the processor passes over it and runs what follows.
  std::size_t length = 0;
  char text[32] = {};
};

// Decodes the instruction at `bytes`, of which `available` are there, as the
// processor would run it at `address` (relative jumps are shown with their
// target). Undefined ED opcodes, which run as two NOPs, are "DB 0EDh,xxh".
Z80Instruction decode_z80(const unsigned char* bytes, std::size_t available, unsigned address);

#endif  // CONTENT_Z80_DISASSEMBLER_H_

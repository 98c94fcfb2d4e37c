// The Z80's opcodes read as fields: x (bits 7-6), y (5-3), z (2-0), and y
// split into p (5-4) and q (3). Each table below is indexed by one field.
// An index prefix (DD, FD) turns HL into IX or IY, H and L into their
// halves, and (HL) into (IX+d), where d is the byte after the opcode.
#include "content/z80_disassembler.h"

#include <cstdio>
#include <cstring>

namespace {

const char* const kRegisters[8] = {"B", "C", "D", "E", "H", "L", "(HL)", "A"};
const char* const kPairs[4] = {"BC", "DE", "HL", "SP"};
const char* const kPushPairs[4] = {"BC", "DE", "HL", "AF"};
const char* const kConditions[8] = {"NZ", "Z", "NC", "C", "PO", "PE", "P", "M"};
const char* const kArithmetic[8] = {"ADD A,", "ADC A,", "SUB ", "SBC A,", "AND ", "XOR ", "OR ", "CP "};
const char* const kRotations[8] = {"RLC", "RRC", "RL", "RR", "SLA", "SRA", "SLL", "SRL"};
const char* const kBitOperations[4] = {"", "BIT", "RES", "SET"};
const char* const kAccumulatorOps[8] = {"RLCA", "RRCA", "RLA", "RRA", "DAA", "CPL", "SCF", "CCF"};
const char* const kInterruptModes[8] = {"0", "0", "1", "2", "0", "0", "1", "2"};
const char* const kBlockOps[4][4] = {{"LDI", "CPI", "INI", "OUTI"},
                                     {"LDD", "CPD", "IND", "OUTD"},
                                     {"LDIR", "CPIR", "INIR", "OTIR"},
                                     {"LDDR", "CPDR", "INDR", "OTDR"}};
const char* const kIndexNames[3] = {"HL", "IX", "IY"};

// The instruction being read: its bytes, where its operands are, and its
// text as it grows.
struct Reader {
  const unsigned char* bytes;
  std::size_t available;
  unsigned address;
  int index;            // 0: none, 1: IX, 2: IY
  bool index_used;      // the prefix changed something
  std::size_t next;     // the next operand byte
  bool short_of_bytes;  // an operand lies beyond the bytes there are
  char text[32];
  std::size_t length;
};

void put(Reader& r, const char* piece) {
  const std::size_t n = std::strlen(piece);
  if (r.length + n >= sizeof r.text) return;
  std::memcpy(r.text + r.length, piece, n + 1);
  r.length += n;
}

unsigned take_byte(Reader& r) {
  if (r.next >= r.available) {
    r.short_of_bytes = true;
    return 0;
  }
  return r.bytes[r.next++];
}

// A number as assemblers read it: hexadecimal with a trailing h, and a
// leading 0 where it would start with a letter.
void put_hex(Reader& r, unsigned value, int digits) {
  char number[16];
  std::snprintf(number, sizeof number, "%0*X", digits, value & 0xFFFF);
  if (number[0] >= 'A') put(r, "0");
  put(r, number);
  put(r, "h");
}

void put_byte_operand(Reader& r) { put_hex(r, take_byte(r), 2); }

void put_word_operand(Reader& r) {
  const unsigned low = take_byte(r);
  put_hex(r, low | take_byte(r) << 8, 4);
}

// (IX+05h), (IY-03h): the displacement is signed.
void put_indexed(Reader& r, unsigned displacement) {
  put(r, "(");
  put(r, kIndexNames[r.index]);
  const int d = displacement < 128 ? static_cast<int>(displacement) : static_cast<int>(displacement) - 256;
  put(r, d < 0 ? "-" : "+");
  put_hex(r, static_cast<unsigned>(d < 0 ? -d : d), 2);
  put(r, ")");
}

// Register y or z of an opcode. With a prefix, (HL) is (IX+d), its
// displacement read here; H and L are IXH and IXL unless the instruction
// also names (HL), whose memory operand keeps them plain.
void put_register(Reader& r, unsigned number, bool halves) {
  if (r.index != 0 && number == 6) {
    r.index_used = true;
    put_indexed(r, take_byte(r));
  } else if (r.index != 0 && halves && (number == 4 || number == 5)) {
    r.index_used = true;
    put(r, kIndexNames[r.index]);
    put(r, number == 4 ? "H" : "L");
  } else {
    put(r, kRegisters[number]);
  }
}

void put_pair(Reader& r, const char* const* pairs, unsigned p) {
  if (p == 2 && r.index != 0) {
    r.index_used = true;
    put(r, kIndexNames[r.index]);
  } else {
    put(r, pairs[p]);
  }
}

void put_relative(Reader& r) {
  const unsigned offset = take_byte(r);
  const unsigned target = r.address + 2 + (offset < 128 ? offset : offset - 256u);
  put_hex(r, target & 0xFFFF, 4);
}

void put_undefined(Reader& r, unsigned prefix, unsigned opcode) {
  put(r, "DB ");
  put_hex(r, prefix, 2);
  put(r, ",");
  put_hex(r, opcode, 2);
}

// CB opcodes, and DD CB d / FD CB d ones, whose displacement comes before
// the opcode. The indexed ones with a register other than (HL) also copy
// the result into it ("RLC (IX+05h),B"); BIT has no result to copy.
void decode_bits(Reader& r) {
  unsigned displacement = 0;
  if (r.index != 0) {
    r.index_used = true;
    displacement = take_byte(r);
  }
  const unsigned opcode = take_byte(r);
  const unsigned x = opcode >> 6, y = opcode >> 3 & 7, z = opcode & 7;
  put(r, x == 0 ? kRotations[y] : kBitOperations[x]);
  put(r, " ");
  if (x != 0) {
    char bit[3] = {static_cast<char>('0' + y), ',', 0};
    put(r, bit);
  }
  if (r.index == 0) {
    put(r, kRegisters[z]);
    return;
  }
  put_indexed(r, displacement);
  if (z != 6 && x != 1) {
    put(r, ",");
    put(r, kRegisters[z]);
  }
}

void decode_extended(Reader& r) {
  const unsigned opcode = take_byte(r);
  const unsigned x = opcode >> 6, y = opcode >> 3 & 7, z = opcode & 7, p = y >> 1, q = y & 1;
  if (x == 2 && z <= 3 && y >= 4) {
    put(r, kBlockOps[y - 4][z]);
    return;
  }
  if (x != 1 || (z == 7 && y >= 6)) {
    put_undefined(r, 0xED, opcode);
    return;
  }
  switch (z) {
    case 0:
      put(r, "IN ");
      put(r, y == 6 ? "F" : kRegisters[y]);
      put(r, ",(C)");
      break;
    case 1:
      put(r, "OUT (C),");
      put(r, y == 6 ? "0" : kRegisters[y]);
      break;
    case 2:
      put(r, q == 0 ? "SBC HL," : "ADC HL,");
      put(r, kPairs[p]);
      break;
    case 3:
      if (q == 0) {
        put(r, "LD (");
        put_word_operand(r);
        put(r, "),");
        put(r, kPairs[p]);
      } else {
        put(r, "LD ");
        put(r, kPairs[p]);
        put(r, ",(");
        put_word_operand(r);
        put(r, ")");
      }
      break;
    case 4: put(r, "NEG"); break;
    case 5: put(r, y == 1 ? "RETI" : "RETN"); break;
    case 6:
      put(r, "IM ");
      put(r, kInterruptModes[y]);
      break;
    default: {
      const char* const kSpecial[6] = {"LD I,A", "LD R,A", "LD A,I", "LD A,R", "RRD", "RLD"};
      put(r, kSpecial[y]);
    }
  }
}

void decode_x0(Reader& r, unsigned y, unsigned z) {
  const unsigned p = y >> 1, q = y & 1;
  switch (z) {
    case 0:
      if (y == 0) put(r, "NOP");
      if (y == 1) put(r, "EX AF,AF'");
      if (y >= 2) {
        put(r, y == 2 ? "DJNZ " : "JR ");
        if (y >= 4) {
          put(r, kConditions[y - 4]);
          put(r, ",");
        }
        put_relative(r);
      }
      break;
    case 1:
      if (q == 0) {
        put(r, "LD ");
        put_pair(r, kPairs, p);
        put(r, ",");
        put_word_operand(r);
      } else {
        put(r, "ADD ");
        put_pair(r, kPairs, 2);
        put(r, ",");
        put_pair(r, kPairs, p);
      }
      break;
    case 2: {
      const char* const kDirect[4] = {"(BC)", "(DE)", "", ""};
      put(r, "LD ");
      if (q == 1) put(r, p == 2 ? "" : "A,");
      if (q == 1 && p == 2) {
        put_pair(r, kPairs, 2);
        put(r, ",");
      }
      if (p >= 2) {
        put(r, "(");
        put_word_operand(r);
        put(r, ")");
      } else {
        put(r, kDirect[p]);
      }
      if (q == 0) {
        put(r, ",");
        if (p == 2) {
          put_pair(r, kPairs, 2);
        } else {
          put(r, "A");
        }
      }
      break;
    }
    case 3:
      put(r, q == 0 ? "INC " : "DEC ");
      put_pair(r, kPairs, p);
      break;
    case 4:
    case 5:
      put(r, z == 4 ? "INC " : "DEC ");
      put_register(r, y, true);
      break;
    case 6:
      put(r, "LD ");
      put_register(r, y, true);
      put(r, ",");
      put_byte_operand(r);
      break;
    default: put(r, kAccumulatorOps[y]);
  }
}

void decode_x3(Reader& r, unsigned y, unsigned z) {
  const unsigned p = y >> 1, q = y & 1;
  switch (z) {
    case 0:
      put(r, "RET ");
      put(r, kConditions[y]);
      break;
    case 1:
      if (q == 0) {
        put(r, "POP ");
        put_pair(r, kPushPairs, p);
      } else if (p == 0) {
        put(r, "RET");
      } else if (p == 1) {
        put(r, "EXX");
      } else if (p == 2) {
        put(r, "JP (");
        put_pair(r, kPairs, 2);
        put(r, ")");
      } else {
        put(r, "LD SP,");
        put_pair(r, kPairs, 2);
      }
      break;
    case 2:
    case 4:
      put(r, z == 2 ? "JP " : "CALL ");
      put(r, kConditions[y]);
      put(r, ",");
      put_word_operand(r);
      break;
    case 3:
      if (y == 0) {
        put(r, "JP ");
        put_word_operand(r);
      } else if (y == 2 || y == 3) {
        put(r, y == 2 ? "OUT (" : "IN A,(");
        put_byte_operand(r);
        put(r, y == 2 ? "),A" : ")");
      } else if (y == 4) {
        put(r, "EX (SP),");
        put_pair(r, kPairs, 2);
      } else {
        const char* const kOthers[8] = {"", "", "", "", "", "EX DE,HL", "DI", "EI"};
        put(r, kOthers[y]);
      }
      break;
    case 5:
      if (q == 0) {
        put(r, "PUSH ");
        put_pair(r, kPushPairs, p);
      } else {
        put(r, "CALL ");
        put_word_operand(r);
      }
      break;
    case 6:
      put(r, kArithmetic[y]);
      put_byte_operand(r);
      break;
    default: put(r, "RST "); put_hex(r, y * 8, 2);
  }
}

void decode_plain(Reader& r, unsigned opcode) {
  const unsigned x = opcode >> 6, y = opcode >> 3 & 7, z = opcode & 7;
  if (x == 0) {
    decode_x0(r, y, z);
  } else if (x == 1) {
    if (y == 6 && z == 6) {
      put(r, "HALT");
    } else {
      // LD H,(IX+d) keeps H: only one operand may be indexed.
      const bool memory = y == 6 || z == 6;
      put(r, "LD ");
      put_register(r, y, !memory);
      put(r, ",");
      put_register(r, z, !memory);
    }
  } else if (x == 2) {
    put(r, kArithmetic[y]);
    put_register(r, z, true);
  } else {
    decode_x3(r, y, z);
  }
}

}  // namespace

Z80Instruction decode_z80(const unsigned char* bytes, std::size_t available, unsigned address) {
  Z80Instruction instruction;
  if (available == 0) return instruction;
  Reader r = {bytes, available, address, 0, false, 1, false, {}, 0};
  const unsigned first = bytes[0];
  if (first == 0xDD || first == 0xFD) {
    r.index = first == 0xDD ? 1 : 2;
    const unsigned opcode = take_byte(r);
    if (opcode == 0xCB) {
      decode_bits(r);
    } else if (opcode != 0xDD && opcode != 0xFD && opcode != 0xED) {
      decode_plain(r, opcode);
    }
    if (!r.index_used) {
      // The prefix changes nothing: the processor passes over it alone.
      r = {bytes, available, address, 0, false, 1, false, {}, 0};
      put(r, "DB ");
      put_hex(r, first, 2);
    }
  } else if (first == 0xCB) {
    decode_bits(r);
  } else if (first == 0xED) {
    decode_extended(r);
  } else {
    decode_plain(r, first);
  }
  if (r.short_of_bytes) return instruction;
  instruction.length = r.next;
  std::memcpy(instruction.text, r.text, r.length + 1);
  return instruction;
}

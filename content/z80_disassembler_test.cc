/*
 * Checks the Z80 decoder one instruction at a time, then the sweep that lists a whole block. A
 * table of expected readings drives the broad check, while hand-picked bytes cover wrapping jumps,
 * signed displacements, lone prefixes and truncated input. The sweep hands its lines to a
 * callback, which flattens each into a string so that a whole listing is compared at once. The
 * table is opened from CONVERTER_TEST_DATA_DIR, so that macro must be a string literal.
 */
#include "content/z80_disassembler.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "content/disassembly.h"

namespace {

// Every opcode of the seven tables against tests/data/z80_opcodes.txt,
// which tools/z80_opcode_table makes from z80dasm's reading of each.
TEST(Z80Disassembler, EveryOpcodeReadsAsZ80dasmAndTheReferencesSay) {
  std::FILE* table = std::fopen(CONVERTER_TEST_DATA_DIR "/z80_opcodes.txt", "r");
  ASSERT_NE(nullptr, table);
  char row[128];
  int rows = 0;
  while (std::fgets(row, sizeof row, table) != nullptr) {
    std::vector<unsigned char> bytes;
    char* at = row;
    while (*at != '\t') {
      // strtoul moves `at` past the hex digits; the spaces must be skipped here, or the tab that
      // ends the loop would not be seen.
      bytes.push_back(static_cast<unsigned char>(std::strtoul(at, &at, 16)));
      while (*at == ' ') ++at;
    }
    const std::size_t length = std::strtoul(at, &at, 10);
    std::string text = at + 1;
    text.erase(text.find('\n'));
    const std::string opcode(row, static_cast<std::size_t>(std::strchr(row, '\t') - row));
    // Operand bytes for opcodes that need them: a 16-bit operand reads as 1234h, low byte first.
    bytes.insert(bytes.end(), {0x34, 0x12, 0x00, 0x00});
    const Z80Instruction instruction = decode_z80(bytes.data(), bytes.size(), 0x1200);
    EXPECT_EQ(text, instruction.text) << opcode;
    EXPECT_EQ(length, instruction.length) << opcode;
    ++rows;
  }
  std::fclose(table);
  EXPECT_EQ(1788, rows);  // 256 x 7, less the four prefixes of the plain table
}

TEST(Z80Disassembler, OperandsAtTheEdges) {
  // Jump targets count from the next instruction and wrap at 16 bits: FFF0h + 2 + 7Fh = 10071h,
  // shown as 0071h.
  struct Case {
    std::vector<unsigned char> bytes;
    unsigned address;
    const char* text;
    std::size_t length;
  } cases[] = {
      {{0x18, 0xFE}, 0x1200, "JR 1200h", 2},        // a jump to itself
      {{0x18, 0x7F}, 0xFFF0, "JR 0071h", 2},        // past the top of memory
      {{0x10, 0x80}, 0x0010, "DJNZ 0FF92h", 2},     // below the bottom
      {{0xDD, 0x7E, 0x80}, 0, "LD A,(IX-80h)", 3},  // the lowest displacement
      {{0xFD, 0x36, 0xFF, 0xA0}, 0, "LD (IY-01h),0A0h", 4},
      {{0xDD, 0xDD, 0x21}, 0, "DB 0DDh", 1},  // a prefix overridden by another
      {{0xFD, 0xEB}, 0, "DB 0FDh", 1},        // EX DE,HL is not indexed
      {{0xC3, 0x00, 0xC0}, 0, "JP 0C000h", 3},
  };
  for (const Case& c : cases) {
    const Z80Instruction instruction = decode_z80(c.bytes.data(), c.bytes.size(), c.address);
    EXPECT_STREQ(c.text, instruction.text);
    EXPECT_EQ(c.length, instruction.length) << c.text;
  }
}

TEST(Z80Disassembler, BytesThatEndInsideAnInstructionAreNone) {
  const unsigned char cut[][3] = {{0x21, 0x00}, {0xDD, 0xCB, 0x05}, {0xED, 0x43, 0x00}, {0x3E}};
  // Short rows of `cut` are filled with zeros, so the true byte counts are kept here.
  const std::size_t lengths[] = {2, 3, 3, 1};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(0u, decode_z80(cut[i], lengths[i], 0).length) << i;
  EXPECT_EQ(0u, decode_z80(cut[0], 0, 0).length);
}

bool gather(const DisassemblyLine& line, void* context) {
  auto& lines = *static_cast<std::vector<std::string>*>(context);
  char address[8];
  std::snprintf(address, sizeof address, "%04X ", line.address);
  lines.push_back(address + std::string(line.text) + " /" + std::to_string(line.length));
  // False from the hundredth line on, a bound on the listing.
  return lines.size() < 100;
}

TEST(Disassembly, SweepsFromTheLoadAddressAndEndsInData) {
  // The first instruction fills FFFDh to FFFFh, so the next address wraps to 0000h; the last two
  // bytes begin a three-byte LD and come out as data.
  const unsigned char code[] = {0x21, 0x00, 0x12, 0xCD, 0x12, 0x00, 0xC9, 0xED, 0xB0, 0x3A, 0xF0};
  std::vector<std::string> lines;
  EXPECT_TRUE(disassemble(code, sizeof code, 0xFFFD, gather, &lines));
  const std::vector<std::string> expected = {"FFFD LD HL,1200h /3", "0000 CALL 0012h /3", "0003 RET /1", "0004 LDIR /2",
                                             "0006 DB 3Ah,0F0h /2"};
  EXPECT_EQ(expected, lines);
}

}  // namespace

/*
 * Checks the block reader at two levels: one copy's pulses to bytes, then two copies to a block.
 * Both tests write their pulses as strings that pulses() turns into arrays; read() prints the
 * bytes, so a case compares text with text. The second test passes its cases through one decoder
 * in turn, so each also starts from what the last one left there.
 */
#include "tape/blocks.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Pulses from a string: L long, S short (or the bits 1 and 0), ! a glitch,
// _ silence; spaces are for the reader.
std::vector<unsigned char> pulses(const std::string& text) {
  std::vector<unsigned char> out;
  for (char c : text) {
    if (c == 'L' || c == '1') out.push_back(kLong);
    if (c == 'S' || c == '0') out.push_back(kShort);
    if (c == '!') out.push_back(kBad);
    if (c == '_') out.push_back(kGone);
  }
  return out;
}

// What read_copy makes of them: each byte in hex, ?? where unknown.
std::string read(const std::string& text, bool lead, std::size_t count) {
  const std::vector<unsigned char> p = pulses(text);
  std::vector<unsigned char> bytes(count);
  // An array, as read_copy takes a bool* and std::vector<bool> has none to give; read_copy clears
  // it before use.
  std::unique_ptr<bool[]> known(new bool[count]);
  read_copy(p.data(), p.size(), lead, count, bytes.data(), known.get());
  std::string out;
  char hex[4];
  for (std::size_t i = 0; i < count; ++i) {
    std::snprintf(hex, sizeof hex, "%02X ", bytes[i]);
    out += known[i] ? hex : "?? ";
  }
  return out;
}

TEST(Blocks, ACopysPulsesBecomeItsBytes) {
  struct Case {
    const char* what;
    const char* pulses;
    bool lead;
    std::size_t count;
    const char* bytes;
  };
  // The glitched byte still has 9 pulses, so reading resumes 9 on. The dropout leaves 5 of 9, so
  // 02 and then FF are read back from the final long.
  const Case cases[] = {
      {"a long before the block", "L L01000001 L00000000 L11111111 L", true, 3, "41 00 FF "},
      {"none before it (the B series)", "L01000001 L00000000 L11111111 L", true, 3, "41 00 FF "},
      {"a copy, which has none", "L00000001 L10000000 L", false, 2, "01 80 "},
      {"a glitch in the second byte", "L L01000001 L000!0000 L11111111 L00000010 L", true, 4, "41 ?? FF 02 "},
      {"a dropout: the bytes after it are read from the end", "L L01000001 L00__ L11111111 L00000010 L", true, 4,
       "41 ?? FF 02 "},
      {"cut short", "L L01000001 L0000", true, 3, "41 ?? ?? "},
  };
  for (const Case& c : cases) EXPECT_EQ(c.bytes, read(c.pulses, c.lead, c.count)) << c.what;
}

TEST(Blocks, TheFirstGoodCopyIsTakenOrBothAreJoined) {
  // 41 00 and their checksum 00 02.
  const std::string good = "L01000001 L00000000 L00000000 L00000010 L";
  const std::string first_half_lost = "L01000001 L____ L00000000 L00000010 L";
  const std::string second_half_lost = "L01000001 L00000000 L0000!000 L00000010 L";
  // 41 01 has three 1 bits, where the checksum says 2.
  const std::string wrong_checksum = "L01000001 L00000001 L00000000 L00000010 L";
  auto decoder = std::make_unique<TapeDecoder>();
  struct Case {
    const char* what;
    std::string first, copy;
    bool read;
    BlockRead used;
  };
  // Only the first copy gets a leading long: read_block reads the second as starting at its first
  // byte.
  const Case cases[] = {
      {"the first", "L" + good, good, true, BlockRead::first_copy},
      {"the copy, the first damaged", "L" + first_half_lost, good, true, BlockRead::second_copy},
      {"the copy, the first's checksum wrong", "L" + wrong_checksum, good, true, BlockRead::second_copy},
      {"each damaged in another place", "L" + first_half_lost, second_half_lost, true, BlockRead::rebuilt},
      {"both damaged in the same place", "L" + first_half_lost, first_half_lost, false, BlockRead::rebuilt},
      {"both read, and wrong", "L" + wrong_checksum, wrong_checksum, false, BlockRead::rebuilt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<unsigned char> first = pulses(c.first), copy = pulses(c.copy);
    BlockRead used = BlockRead::first_copy;
    EXPECT_EQ(c.read, read_block(*decoder, first.data(), first.size(), copy.data(), copy.size(), 2, used));
    // Holds for failures too: read_block sets rebuilt before it tries to join the copies.
    EXPECT_EQ(c.used, used);
    if (c.read) {
      // The block ends up in bytes[0] whichever copy gave it.
      EXPECT_EQ(0x41, decoder->blocks.bytes[0][0]);
      EXPECT_EQ(0x00, decoder->blocks.bytes[0][1]);
    }
  }
}

}  // namespace

/*
 * Checks the shared header encodings and the data block reader against tables of inputs and exact
 * expected bytes. Buffers hold known values beforehand, 0x5A or 0xAA, so that a write beyond the
 * allowed width shows up as a changed byte. The block reader runs on a byte source, and the
 * position where it stopped is checked as well.
 */
#include "formats/image_record.h"

#include <algorithm>
#include <cstring>

#include <gtest/gtest.h>

#include "file_fixture.h"

namespace {

TEST(Le16, WritesLowByteFirstAndKeepsOnlySixteenBits) {
  struct Case {
    std::int32_t value;
    unsigned char low, high;
  };
  // 0x12345 keeps 0x2345, so its bytes are 45 and 23; -1 has all sixteen low bits set.
  const Case cases[] = {
      {0x1234, 0x34, 0x12}, {0x0000, 0x00, 0x00},  {0xFFFF, 0xFF, 0xFF},
      {0x00FF, 0xFF, 0x00}, {0x12345, 0x45, 0x23}, {-1, 0xFF, 0xFF},
  };
  for (const Case& c : cases) {
    unsigned char out[3] = {0, 0, 0x5A};
    put_le16(out, c.value);
    EXPECT_EQ(c.low, out[0]) << c.value;
    EXPECT_EQ(c.high, out[1]) << c.value;
    EXPECT_EQ(0x5A, out[2]) << "wrote past two bytes for " << c.value;
  }
}

TEST(ReduceToHeaderWidths, KeepsEightAndSixteenBits) {
  ImageRecord record;
  record.ATTR = 0x1FF;
  record.DTADR = 0x12345;
  record.EXADR = -1;
  record.SIZE = 65536;
  reduce_to_header_widths(record);
  EXPECT_EQ(0xFF, record.ATTR);
  EXPECT_EQ(0x2345, record.DTADR);
  EXPECT_EQ(0xFFFF, record.EXADR);
  EXPECT_EQ(0, record.SIZE) << "65,536 bytes cannot be declared in 16 bits";
}

TEST(Le16, ReadsLowByteFirstWithoutSignExtension) {
  const unsigned char a[] = {0x34, 0x12};
  const unsigned char b[] = {0xFF, 0xFF};
  // With its top bit set, this would turn negative if widened from a signed 16-bit number.
  const unsigned char c[] = {0x00, 0x80};
  EXPECT_EQ(0x1234, get_le16(a));
  EXPECT_EQ(0xFFFF, get_le16(b));
  EXPECT_EQ(0x8000, get_le16(c));
}

TEST(WriteNameField, PadsWithSpacesCutsAndWritesNoTerminator) {
  struct Case {
    const char* name;
    std::size_t width;
    Bytes field;
  };
  const Case cases[] = {
      {"AB", 6, "AB    "},
      {"ABCDEFGH", 6, "ABCDEF"},
      {"", 6, "      "},
      {"ABCDEF", 6, "ABCDEF"},
      {"ABCDEFGHIJKLMNOP", 17, "ABCDEFGHIJKLMNOP "},
      {"ABCDEFGHIJKLMNOPQ", 17, "ABCDEFGHIJKLMNOPQ"},
      {"game", 17, "game             "},
      {"\x80\xFF", 6, "\x80\xFF    "},
  };
  for (const Case& c : cases) {
    auto record = stale_record();
    set_name(*record, c.name);
    // Longer than the widest field tested (17), so out[c.width] is a valid guard byte.
    unsigned char out[32];
    std::memset(out, 0x5A, sizeof out);
    write_name_field(out, *record, c.width);
    EXPECT_EQ(c.field, Bytes(reinterpret_cast<char*>(out), c.width)) << "name '" << c.name << "' width " << c.width;
    EXPECT_EQ(0x5A, out[c.width]) << "wrote past the field";
  }
}

TEST(ReadDataBlock, FillsWhatTheFileLacksWithZeros) {
  struct Case {
    Bytes file;
    std::size_t size;
    Bytes data;
  };
  // The explicit lengths are needed because a string built from a bare literal ends at its first
  // NUL.
  const Case cases[] = {
      {"abcd", 4, "abcd"},
      {"abcdef", 4, "abcd"},
      {"ab", 5, Bytes("ab\0\0\0", 5)},
      {"", 3, Bytes(3, '\0')},
  };
  for (const Case& c : cases) {
    auto record = stale_record();
    std::size_t present = 0;
    const long stopped = read_from(c.file, [&](ByteSource& s) { present = read_data_block(s, *record, c.size); });
    // read_data_block leaves SIZE alone, so the declared size is set here before the data is
    // compared.
    record->SIZE = static_cast<std::int32_t>(c.size);
    EXPECT_EQ(std::min(c.size, c.file.size()), present) << "bytes that arrived: " << c.file;
    EXPECT_EQ(c.data, data_of(*record)) << c.file;
    EXPECT_EQ(0xAA, record->data[c.size]) << "wrote past the declared size";
    // A file shorter than the request stops earlier, hence no test for equality.
    EXPECT_LE(stopped, static_cast<long>(c.size)) << "read past the declared size";
  }
}

}  // namespace

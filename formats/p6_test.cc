/*
 * Builds p6 files with p6_header, reads them through p6_read and checks the record, then writes
 * records back and compares the header with one built the same way. Because p6_header puts its
 * bytes together by itself, a wrong byte order in the code under test cannot cancel out between
 * reader and writer. The last test carries one name from a p6 file into both p6 and mzt headers.
 */
#include "formats/p6.h"

#include <gtest/gtest.h>

#include "file_fixture.h"
#include "formats/mzt.h"

namespace {

// A p6 header with the given fields; `name` is the six-byte field as stored.
Bytes p6_header(unsigned attr, unsigned size, unsigned dtadr, unsigned exadr, const Bytes& name) {
  Bytes header = "\xD3\xD3\xD3";
  header += static_cast<char>(attr);
  // 0x1234 becomes 0x34, 0x12. Values must stay below 0x10000, since what is left after the shift
  // has to fit one byte.
  for (unsigned value : {size, dtadr, exadr}) {
    header += static_cast<char>(value & 0xFF);
    header += static_cast<char>(value >> 8);
  }
  return header + name;
}

TEST(P6Read, TakesTheFieldsLowByteFirst) {
  auto record = stale_record();
  const long stopped = read_bytes(p6_read, p6_header(0x01, 3, 0x1200, 0x1234, "GAME  ") + "abcTAIL", *record);
  EXPECT_EQ(0x01, record->ATTR);
  EXPECT_EQ(3, record->SIZE);
  EXPECT_EQ(0x1200, record->DTADR);
  EXPECT_EQ(0x1234, record->EXADR);
  EXPECT_EQ("abc", data_of(*record));
  EXPECT_EQ(0xAA, record->data[3]) << "bytes after the data block must not be read";
  // Of the seven bytes after the header only "abc" is the block; "TAIL" must stay unread in the
  // input.
  EXPECT_EQ(16 + 3, stopped);
}

TEST(P6Read, LeavesSizeZeroForShortFilesAndWrongMarkers) {
  const Bytes good = p6_header(0x01, 1, 0, 0, "ABCDEF") + "x";
  Bytes wrong_byte0 = good, wrong_byte1 = good, wrong_byte2 = good;
  wrong_byte0[0] = '\xD2';
  wrong_byte1[1] = '\x00';
  wrong_byte2[2] = '\xFF';
  // The last file has a valid header: its SIZE is 0 because it declares 0, although an "x"
  // follows.
  const Bytes refused[] = {"",          good.substr(0, 15), wrong_byte0,
                           wrong_byte1, wrong_byte2,        p6_header(0x01, 0, 0, 0, "ABCDEF") + "x"};
  for (const Bytes& file : refused) {
    auto record = stale_record();
    read_bytes(p6_read, file, *record);
    EXPECT_EQ(0, record->SIZE) << file.size() << " bytes";
  }
  auto record = stale_record();
  read_bytes(p6_read, good, *record);
  EXPECT_EQ(1, record->SIZE) << "the unaltered file must be accepted";
}

TEST(P6Read, NameRunsToTheFirstNulAndKeepsTrailingSpaces) {
  struct Case {
    Bytes field;
    const char* name;
  };
  // Fields with a NUL inside are built with an explicit length, since a plain literal would end at
  // the NUL and leave the field shorter than six bytes.
  const Case cases[] = {
      {Bytes("AB\0CDE", 6), "AB"},          {"ABCDEF", "ABCDEF"}, {"AB    ", "AB    "}, {Bytes("\0ABCDE", 6), ""},
      {"\x80\xFF\r\t  ", "\x80\xFF\r\t  "},
  };
  for (const Case& c : cases) {
    auto record = stale_record();
    read_bytes(p6_read, p6_header(0, 1, 0, 0, c.field) + "x", *record);
    EXPECT_STREQ(c.name, record->name);
  }
}

TEST(P6Read, FillsMissingDataBytesWithZeros) {
  auto record = stale_record();
  read_bytes(p6_read, p6_header(0x01, 5, 0x1200, 0x1200, "AB    ") + "xy", *record);
  EXPECT_EQ(5, record->SIZE) << "the declared size stands";
  // Two bytes come from the file and three are filled in; the record's stale bytes must not show
  // through.
  EXPECT_EQ(Bytes("xy\0\0\0", 5), data_of(*record));
}

TEST(P6WriteHeader, WritesMarkerFieldsAndSixByteName) {
  auto record = stale_record();
  record->ATTR = 0x01;
  record->SIZE = 0x0D51;
  record->DTADR = 0x1200;
  record->EXADR = 0x1234;
  set_name(*record, "GAME");
  EXPECT_EQ(p6_header(0x01, 0x0D51, 0x1200, 0x1234, "GAME  "), header_bytes(p6_write_header, *record));
  // Nine characters do not fit the field, so the writer keeps the first six.
  set_name(*record, "testPause");
  EXPECT_EQ(p6_header(0x01, 0x0D51, 0x1200, 0x1234, "testPa"), header_bytes(p6_write_header, *record));
}

TEST(P6Name, TrailingSpacesSurviveIntoP6AndMztHeaders) {
  auto record = stale_record();
  const Bytes header = p6_header(0x02, 1, 0x1200, 0x1200, "AB    ");
  read_bytes(p6_read, header + "x", *record);
  EXPECT_EQ(header, header_bytes(p6_write_header, *record));
  // Bytes 1 to 17 hold the six characters of the name, its four spaces included, then eleven
  // spaces of padding.
  EXPECT_EQ("AB" + Bytes(15, ' '), header_bytes(mzt_write_header, *record).substr(1, 17));
}

}  // namespace

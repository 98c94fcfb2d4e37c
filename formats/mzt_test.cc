/*
 * Checks the mzt reader and header writer against headers built byte by byte in the test. The
 * reader gets a header followed by data and fills a record, whose fields, name and data are then
 * compared. The writer is checked the other way round, from a record to the 128 bytes. A last test
 * joins the two and expects the same header back.
 */
#include "formats/mzt.h"

#include <gtest/gtest.h>

#include "file_fixture.h"

namespace {

// A 128-byte mzt header; `name` is the 17-byte field as stored and `reserved`
// fills bytes 24-127.
Bytes mzt_header(unsigned attr, const Bytes& name, unsigned size, unsigned dtadr, unsigned exadr,
                 char reserved = '\0') {
  Bytes header(1, static_cast<char>(attr));
  header += name;
  // Size, data address and execution address follow the name at offsets 18, 20 and 22, so 1 + 17 +
  // 6 + 104 bytes make 128.
  for (unsigned value : {size, dtadr, exadr}) {
    header += static_cast<char>(value & 0xFF);
    header += static_cast<char>(value >> 8);
  }
  return header + Bytes(104, reserved);
}

const Bytes kName = "GAME" + Bytes(13, ' ');

TEST(MztRead, AcceptsAnyFirstBytesAndIgnoresTheReservedArea) {
  auto record = stale_record();
  // 0xFF is outside the file modes 01 to 05 that mzt_recognise asks for; mzt_read does not check
  // them.
  const long stopped = read_bytes(mzt_read, mzt_header(0xFF, kName, 3, 0x1900, 0x1202, '\xEE') + "abcTAIL", *record);
  EXPECT_EQ(0xFF, record->ATTR);
  EXPECT_EQ(3, record->SIZE);
  EXPECT_EQ(0x1900, record->DTADR);
  EXPECT_EQ(0x1202, record->EXADR);
  EXPECT_STREQ("GAME", record->name);
  EXPECT_EQ("abc", data_of(*record));
  EXPECT_EQ(0xAA, record->data[3]) << "bytes after the data block must not be read";
  EXPECT_EQ(128 + 3, stopped);
}

TEST(MztRead, LeavesSizeZeroForShortFilesAndZeroSize) {
  const Bytes full = mzt_header(0x01, kName, 1, 0, 0) + "x";
  // The second file is one byte short of a header. The third has a complete header, and its
  // declared size of 0 is what ends up in SIZE.
  const Bytes refused[] = {"", full.substr(0, 127), mzt_header(0x01, kName, 0, 0, 0) + "xyz"};
  for (const Bytes& file : refused) {
    auto record = stale_record();
    read_bytes(mzt_read, file, *record);
    EXPECT_EQ(0, record->SIZE) << file.size() << " bytes";
  }
}

TEST(MztRead, NameIsTheFirstRunWithoutWhitespaceOrNul) {
  struct Case {
    Bytes field;
    const char* name;
  };
  // Leading whitespace is passed over but a leading NUL is not, so the field that starts with NUL
  // and ABC gives an empty name. Bytes from 0x80 up belong to the name. Fields with NULs inside
  // need an explicit length.
  const Case cases[] = {
      {"BARYON" + Bytes(11, '\r'), "BARYON"},
      {"BARYON\rXYZ" + Bytes(7, ' '), "BARYON"},
      {"RAM CHECK" + Bytes(8, '\r'), "RAM"},
      {"  \t\nLEAD" + Bytes(9, ' '), "LEAD"},
      {"ABCDEFGHIJKLMNOPQ", "ABCDEFGHIJKLMNOPQ"},
      {Bytes("CPIR.mzt   \0\0\0\0\0\0", 17), "CPIR.mzt"},
      {"\x80\xFF\xA5" + Bytes(14, '\r'), "\x80\xFF\xA5"},
      {Bytes(" \t\r\n\x0B\x0C\0\0\0\0\0\0\0\0\0\0\0", 17), ""},
      {Bytes("\0ABC", 4) + Bytes(13, ' '), ""},
  };
  for (const Case& c : cases) {
    auto record = stale_record();
    read_bytes(mzt_read, mzt_header(0x01, c.field, 1, 0, 0) + "x", *record);
    EXPECT_STREQ(c.name, record->name);
  }
}

TEST(MztRead, FillsMissingDataBytesWithZeros) {
  auto record = stale_record();
  // One byte of the declared four is present.
  read_bytes(mzt_read, mzt_header(0x01, kName, 4, 0x1200, 0x1200) + "x", *record);
  EXPECT_EQ(4, record->SIZE) << "the declared size stands";
  EXPECT_EQ(Bytes("x\0\0\0", 4), data_of(*record));
}

TEST(MztWriteHeader, WritesSpaceFilledNameNumbersAndZeroReservedArea) {
  auto record = stale_record();
  record->ATTR = 0x01;
  // Stored low byte first, as 5B 63.
  record->SIZE = 0x635B;
  record->DTADR = 0x1900;
  record->EXADR = 0x1202;
  set_name(*record, "game");
  const Bytes header = header_bytes(mzt_write_header, *record);
  EXPECT_EQ(mzt_header(0x01, "game" + Bytes(13, ' '), 0x635B, 0x1900, 0x1202), header);
  EXPECT_EQ(kMztHeaderSize, header.size());

  // 21 characters are cut to the 17 of the field, with no terminator.
  set_name(*record, "ABCDEFGHIJKLMNOPQRSTU");
  EXPECT_EQ("ABCDEFGHIJKLMNOPQ", header_bytes(mzt_write_header, *record).substr(1, 17));
}

// A name that fills the field has no end mark there: the reader must stop at the field's width and
// add its own NUL, and the writer must copy all 17 characters.
TEST(MztName, SeventeenCharactersSurviveReadAndWrite) {
  auto record = stale_record();
  const Bytes header = mzt_header(0x05, "ABCDEFGHIJKLMNOPQ", 1, 0x1200, 0x1200);
  read_bytes(mzt_read, header + "x", *record);
  EXPECT_EQ(header, header_bytes(mzt_write_header, *record));
}

}  // namespace

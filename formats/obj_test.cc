/*
 * Feeds byte strings to obj_read through the fixture's read_bytes and compares the resulting
 * record, then goes the other way and compares the line obj_write_header makes from a record. Each
 * case starts from a new stale_record, so a field the reader fails to set shows its leftover value
 * and nothing carries over from the case before. Accepted headers, refused ones, the data limit
 * and the written line each have their own table.
 */
#include "formats/obj.h"

#include <gtest/gtest.h>

#include "file_fixture.h"

namespace {

struct ReadCase {
  const char* what;
  Bytes file;
  std::int32_t attr, dtadr, exadr;
  Bytes data;
};

TEST(ObjRead, AcceptsHeaderVariantsAndKeepsTheDataBlockExact) {
  // The digit-limit row, traced: ATTR takes "12" and stops at its limit, DTADR takes the left-over
  // "3" up to the blank, EXADR takes "4567", then skip_line_end passes one blank and stops at "8",
  // so "89AB\n" is all data.
  const ReadCase cases[] = {
      {"canonical", "_SOS 01 3000 3000\n\x3E\x01", 0x01, 0x3000, 0x3000, "\x3E\x01"},
      {"lower case digits", "_SOS 1f abcd ef01\nX", 0x1F, 0xABCD, 0xEF01, "X"},
      {"short fields", "_SOS 1 2 3\nX", 0x01, 0x0002, 0x0003, "X"},
      {"no separators", "_SOS01300030001234", 0x01, 0x3000, 0x3000, "1234"},
      {"field ends at its digit limit", "_SOS 123 4567 89AB\n", 0x12, 0x0003, 0x4567, "89AB\n"},
      {"fields split by line feeds", "_SOS\n01\t3000\r\n3000\nD", 0x01, 0x3000, 0x3000, "D"},
      {"CR LF line end", "_SOS 01 3000 3000\r\nD", 0x01, 0x3000, 0x3000, "D"},
      {"blanks before the line end", "_SOS 01 3000 3000  \t\r\nD", 0x01, 0x3000, 0x3000, "D"},
      {"data starts with blanks", "_SOS 01 3000 3000\n \t\x20\x09", 0x01, 0x3000, 0x3000, " \t\x20\x09"},
      {"data starts with line ends", "_SOS 01 3000 3000\n\n\r\n\x0B\x0C", 0x01, 0x3000, 0x3000, "\n\r\n\x0B\x0C"},
      {"CR LF then data starting with CR", "_SOS 01 3000 3000\r\n\r\x01", 0x01, 0x3000, 0x3000, "\r\x01"},
      {"second CR is data", "_SOS 01 3000 3000\r\r\n", 0x01, 0x3000, 0x3000, "\r\n"},
      {"no line feed before data", "_SOS 01 3000 3000 \rX\n", 0x01, 0x3000, 0x3000, "X\n"},
      {"NUL bytes in data", Bytes("_SOS FF FFFF FFFF\n\0\0\xFF", 21), 0xFF, 0xFFFF, 0xFFFF, Bytes("\0\0\xFF", 3)},
  };
  for (const ReadCase& c : cases) {
    auto record = stale_record();
    read_bytes(obj_read, c.file, *record);
    EXPECT_EQ(c.attr, record->ATTR) << c.what;
    EXPECT_EQ(c.dtadr, record->DTADR) << c.what;
    EXPECT_EQ(c.exadr, record->EXADR) << c.what;
    EXPECT_EQ(c.data, data_of(*record)) << c.what;
    EXPECT_STREQ("untouched", record->name) << "obj carries no name: " << c.what;
  }
}

TEST(ObjRead, LeavesSizeZeroWhenTheHeaderDoesNotMatch) {
  // SIZE 0 alone does not prove a refusal: obj_read accepts the two header-alone rows, which
  // simply hold no data. The "0x1" row fails one field late: ATTR takes the "0", then DTADR meets
  // "x" and gets no digit.
  const Bytes refused[] = {
      "",
      "_SOS",
      "_SOS 01 3000",
      "_SOS 01 3000 \n",
      "_sos 01 3000 3000\nX",
      "SOS 01 3000 3000\nX",
      " _SOS 01 3000 3000\nX",
      "_SOS 01 3000 zz\nX",
      "_SOS 0x1 3000 3000\nX",
      "_SOS +1 3000 3000\nX",
      "_SOS 01 3000 3000\n",     // header alone: no data
      "_SOS 01 3000 3000 \r\n",  // header alone, CR LF
      Bytes("\xD3\xD3\xD3\x01", 4),
  };
  for (const Bytes& file : refused) {
    auto record = stale_record();
    read_bytes(obj_read, file, *record);
    EXPECT_EQ(0, record->SIZE) << file;
  }
}

TEST(ObjRead, ReadsAtMost65536DataBytes) {
  const Bytes header = "_SOS 01 0000 0000\n";
  struct Case {
    std::size_t data_bytes;
    std::int32_t size;
  };
  const Case cases[] = {{65535, 65535}, {65536, 65536}, {70000, 65536}};
  for (const Case& c : cases) {
    auto record = stale_record();
    const long stopped = read_bytes(obj_read, header + Bytes(c.data_bytes, 'x'), *record);
    EXPECT_EQ(c.size, record->SIZE) << c.data_bytes;
    // With 70,000 bytes on offer, reading must stop at 18 + 65,536 = 65,554 and leave 4,464 bytes
    // unread.
    EXPECT_EQ(static_cast<long>(header.size()) + c.size, stopped) << "read beyond the block";
  }
}

TEST(ObjWriteHeader, WritesEighteenBytesUpperCaseZeroFilled) {
  struct Case {
    std::int32_t attr, dtadr, exadr;
    Bytes header;
  };
  const Case cases[] = {
      {0x01, 0x3000, 0x3000, "_SOS 01 3000 3000\n"},
      {0xAB, 0x000F, 0xFFFF, "_SOS AB 000F FFFF\n"},
      {0x00, 0x0000, 0x0000, "_SOS 00 0000 0000\n"},
  };
  for (const Case& c : cases) {
    auto record = stale_record();
    record->ATTR = c.attr;
    record->DTADR = c.dtadr;
    record->EXADR = c.exadr;
    const Bytes header = header_bytes(obj_write_header, *record);
    EXPECT_EQ(c.header, header);
    // obj.cc checks this constant, not the length really written, against the output buffer's
    // size, so a change to the line's layout must change both.
    EXPECT_EQ(kObjHeaderSize, header.size());
  }
}

}  // namespace

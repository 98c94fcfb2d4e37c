#include "formats/mzt.h"

#include <random>

#include <gtest/gtest.h>

#include "file_fixture.h"
#include "formats/format_table.h"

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

// What guessing makes of `bytes` held in memory, as of a file: the status,
// and header_seen's length.
ReadResult recognised(const Bytes& bytes) {
  ByteSource source;
  source_from_memory(source, bytes.data(), bytes.size());
  return mzt_recognise(source);
}

const Bytes kComment = "(C) 1983 GAMES CO" + Bytes(87, '\x20');  // a comment that is not blank

Bytes header_with_comment(unsigned attr, const Bytes& name, unsigned size, const Bytes& comment) {
  return mzt_header(attr, name, size, 0x1200, 0x1200).substr(0, 24) + comment;
}

// Real files of the kinds people keep, each taken for what it is.
TEST(MztRecognise, TakesTheFilesMachinesAndToolsWrite) {
  struct Case {
    const char* what;
    Bytes file;
  };
  const Bytes k6598(6598, '\x3E');
  const Case cases[] = {
      {"a name of all 17 bytes", mzt_header(0x01, "ABCDEFGHIJKLMNOPQ", 3, 0x1200, 0x1200) + "abc"},
      {"only the header, the data kept elsewhere", mzt_header(0x01, "GAME\r" + Bytes(12, '\r'), 6598, 0x1200, 0x1200)},
      {"a dump cut short", mzt_header(0x01, kName, 6598, 0x1200, 0x1200) + k6598.substr(0, 2502)},
      {"control codes between the letters", mzt_header(0x02,
                                                       "H\x05U\x05"
                                                       "BASIC" +
                                                           Bytes(8, '\r'),
                                                       3, 0x1200, 0x1200) +
                                                "abc"},
      {"bytes after the name's CR",
       mzt_header(0x01, Bytes("GAME\r\x01\x02\x00\xFFXYZ\r\r\r\r\r\r", 17), 3, 0, 0) + "abc"},
      {"attribute 42h", mzt_header(0x42, "GAME" + Bytes(13, '\r'), 3, 0x1200, 0x1200) + "abc"},
      {"attribute 47h", mzt_header(0x47, "GAME" + Bytes(13, '\r'), 3, 0x1200, 0x1200) + "abc"},
      {"an empty name", mzt_header(0x01, Bytes(17, '\r'), 3, 0x1200, 0x1200) + "abc"},
      {"spaces, then NULs", mzt_header(0x01, Bytes("CPIR.mzt   \0\0\0\0\0\0", 17), 3, 0x1200, 0x1200) + "abc"},
      {"a comment, the block whole", header_with_comment(0x01, kName, 3, kComment) + "abc"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadStatus::accepted, recognised(c.file).status) << c.what;
}

// Bytes that only start like a header: too few signs of one.
TEST(MztRecognise, RefusesStartsThatAreNoHeader) {
  struct Case {
    const char* what;
    Bytes file;
  };
  const Case cases[] = {
      {"size 0", mzt_header(0x01, kName, 0, 0x1200, 0x1200) + "abc"},
      {"an attribute no machine writes", mzt_header(0x4C, kName, 3, 0x1200, 0x1200) + "abc"},
      {"attribute 00", mzt_header(0x00, kName, 3, 0x1200, 0x1200) + "abc"},
      {"a name field of zeros", mzt_header(0x01, Bytes(17, '\0'), 3, 0x1200, 0x1200) + "abc"},
      {"a control code first", mzt_header(0x01, "\x05GAME" + Bytes(12, '\r'), 3, 0, 0) + "abc"},
      {"two control codes together", mzt_header(0x01, "GA\x05\x06ME" + Bytes(11, '\r'), 3, 0, 0) + "abc"},
      {"a control code before the CR", mzt_header(0x01, "GAME\x05" + Bytes(12, '\r'), 3, 0, 0) + "abc"},
      {"a control code at the field's end", mzt_header(0x01, "ABCDEFGHIJKLMNOP\x05", 3, 0, 0) + "abc"},
      // LD BC,1200h; LD HL,1300h; LD DE,1400h; LDIR; RET; then zeros.
      {"a raw Z80 program", Bytes("\x01\x00\x12\x21\x00\x13\x11\x00\x14\xED\xB0\xC9", 12) + Bytes(300, '\0')},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadStatus::implausible, recognised(c.file).status) << c.what;
}

// A header short of its last sign (a comment that is not blank, a block
// cut short, bytes after it) is said to be one, with its size and the
// bytes of its block present.
TEST(MztRecognise, SaysWhatItSawOfAHeaderCutShort) {
  const ReadResult cut = recognised(header_with_comment(0x01, kName, 6598, kComment) + Bytes(2502, '\x3E'));
  EXPECT_EQ(ReadStatus::header_seen, cut.status);
  EXPECT_EQ(6598u, seen_declared(cut.length));
  EXPECT_EQ(2502u, seen_present(cut.length));
  const ReadResult bare = recognised(header_with_comment(0x47, kName, 0xFFFF, kComment));
  EXPECT_EQ(ReadStatus::header_seen, bare.status);
  EXPECT_EQ(0xFFFFu, seen_declared(bare.length));
  EXPECT_EQ(0u, seen_present(bare.length));
  // Bytes after the block: the whole block is there.
  const ReadResult trailing = recognised(header_with_comment(0x01, kName, 3, kComment) + "abcTRAILING");
  EXPECT_EQ(ReadStatus::header_seen, trailing.status);
  EXPECT_EQ(3u, seen_declared(trailing.length));
  EXPECT_EQ(3u, seen_present(trailing.length));
}

// How often random bytes pass for a format, through the guessing the front
// end does, and how often they are said to start with a header: the first
// byte a file mode (a raw Z80 program's LD BC,nn and the like), or random.
struct Guesses {
  int guessed = 0, seen = 0;
};

Guesses guesses_of_random_files(bool file_mode_first) {
  std::mt19937 random(2026);
  Bytes bytes(300, '\0');
  Guesses guesses;
  for (int i = 0; i < 5000; ++i) {
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    if (file_mode_first) bytes[0] = static_cast<char>(1 + i % 5);
    ByteSource source;
    source_from_memory(source, bytes.data(), bytes.size());
    ReadStatus why = ReadStatus::implausible;
    std::size_t kind = 0;
    guesses.guessed += recognise_format(source, why, kind) != nullptr;
    guesses.seen += why == ReadStatus::header_seen;
  }
  return guesses;
}

TEST(MztRecognise, RandomBytesHardlyEverPassForAnyFormat) {
  const Guesses with_file_mode = guesses_of_random_files(true);
  std::printf(
      "of 5,000 random 300-byte files starting with 01 to 05: %d guessed as a format, %d said to start"
      " with an mzt header\n",
      with_file_mode.guessed, with_file_mode.seen);
  EXPECT_LE(with_file_mode.guessed, 25) << "of 5,000 random 300-byte files starting with 01 to 05";
  // A raw binary is mostly told to be read as one, not as an mzt file.
  EXPECT_LE(with_file_mode.seen, 100) << "of 5,000 random 300-byte files starting with 01 to 05";
  EXPECT_EQ(0, guesses_of_random_files(false).guessed) << "of 5,000 random 300-byte files";
}

}  // namespace

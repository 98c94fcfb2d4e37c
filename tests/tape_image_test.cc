// Tape images of several records: info lists them, convert takes one or
// each, join makes one image of many, and splitting then joining gives the
// same bytes back.
#include <algorithm>
#include <cstdlib>

#include "frontend_fixture.h"

namespace {

// The three records fill the 17-byte name field in three ways: carriage returns, spaces and NULs,
// so the tests see each filler both trimmed for display and kept in a copy. With a 128-byte header
// in front of the data, kA is 134 bytes long, kB 428 and kC 129; several expected counts below
// rest on these lengths.
const Bytes kA = mzt_file(0x01, "LOADER" + Bytes(11, '\r'), 0x1200, 0x1200, "loader");
const Bytes kB = mzt_file(0x01, "PART-B" + Bytes(11, ' '), 0x1900, 0x1202, Bytes(300, '\x5A'));
// The explicit length 17 is needed: built from the bare literal, the string would stop at the
// first NUL and the name field would be 6 bytes.
const Bytes kC = mzt_file(0x02, Bytes("PART-C\0\0\0\0\0\0\0\0\0\0\0", 17), 0x7900, 0x1204, "c");

// A non-empty environment variable wins over the directory compiled in. The path is returned
// without a check that the file exists, so callers read it and take an empty result to mean there
// is no real image.
fs::path real_image() {
  const char* override_dir = std::getenv("CONVERTER_REALFILES_DIR");
  const fs::path base = override_dir != nullptr && *override_dir != '\0' ? override_dir : CONVERTER_REALFILES_DIR;
  return base / "mzt" / "snail_Baryon.mzt";
}

// Reads a low byte first, then a high byte: 2C 01 gives 0x2C | 0x01 << 8 = 300. The casts keep
// bytes from 80h up from being sign-extended where char is signed, which would set the high bits
// of the result. Nothing checks the range, so at + 1 must lie within bytes.
unsigned le16_at(const Bytes& bytes, std::size_t at) {
  return static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8;
}

using TapeImage = Frontend;

TEST_F(TapeImage, InfoListsEveryRecordAndTheBytesAfterTheLast) {
  // The four bytes of "tail" are too few for a header, so they are reported once, after the last
  // record, and make neither a fourth record nor an error.
  write("tape.mzt", kA + kB + kC + "tail");
  CommandResult result = mcconv({"info", "tape.mzt"});
  EXPECT_EQ(
      "tape.mzt: record 1: mzt ATTR:01h DTADR:1200h EXADR:1200h SIZE:0006h name \"LOADER\"\n"
      "tape.mzt: record 2: mzt ATTR:01h DTADR:1900h EXADR:1202h SIZE:012Ch name \"PART-B\"\n"
      "tape.mzt: record 3: mzt ATTR:02h DTADR:7900h EXADR:1204h SIZE:0001h name \"PART-C\"\n"
      "  4 bytes after the data block\n",
      result.out);
  EXPECT_EQ(0, result.status);
  // The JSON form gives one object per line, with addresses in decimal and again as hex text:
  // 1200h is 4608. The trailing count is 4 on the last record and 0 on the others, and name_hex
  // covers the name without its filler.
  result = mcconv({"info", "--json", "tape.mzt"});
  EXPECT_EQ(
      "{\"file\":\"tape.mzt\",\"record\":1,\"format\":\"mzt\",\"attr\":1,\"dtadr\":4608,\"exadr\":4608,"
      "\"size\":6,\"present\":6,\"name\":\"LOADER\",\"name_hex\":\"4C4F41444552\",\"trailing\":0,\"attr_hex\":\"01\","
      "\"dtadr_hex\":\"1200\",\"exadr_"
      "hex\":\"1200\",\"size_hex\":\"0006\",\"content\":\"machine code\"}\n"
      "{\"file\":\"tape.mzt\",\"record\":2,\"format\":\"mzt\",\"attr\":1,\"dtadr\":6400,\"exadr\":4610,"
      "\"size\":300,\"present\":300,\"name\":\"PART-B\",\"name_hex\":\"504152542D42\",\"trailing\":0,\"attr_hex\":"
      "\"01\",\"dtadr_hex\":\"1900\","
      "\"exadr_hex\":\"1202\",\"size_hex\":\"012C\",\"content\":\"machine code\"}\n"
      "{\"file\":\"tape.mzt\",\"record\":3,\"format\":\"mzt\",\"attr\":2,\"dtadr\":30976,\"exadr\":4612,"
      "\"size\":1,\"present\":1,\"name\":\"PART-C\",\"name_hex\":\"504152542D43\",\"trailing\":4,\"attr_hex\":\"02\","
      "\"dtadr_hex\":\"7900\",\"exadr_"
      "hex\":\"1204\",\"size_hex\":\"0001\",\"content\":\"basic\",\"dialect\":null}\n",
      result.out);
}

TEST_F(TapeImage, ShortLastRecordEmptyRecordAndP6Images) {
  struct Case {
    const char* what;
    Bytes image;
    std::string out;
    std::string err;
    int status;
  };
  // Where the scan stops after one record, the output has no "record 1:" prefix. The size 0 case
  // shows that the scan does not pick up again: its 128-byte header and the whole of kC, 129
  // bytes, are counted as 257 trailing bytes. 127 bytes is one short of a header. In the obj case
  // the data is kA itself, 134 bytes or 86h, and is not searched for records.
  const Case cases[] = {
      {"the last record runs past the end", kA + kB.substr(0, 128 + 10),
       "t: record 1: mzt ATTR:01h DTADR:1200h EXADR:1200h SIZE:0006h name \"LOADER\"\n"
       "t: record 2: mzt ATTR:01h DTADR:1900h EXADR:1202h SIZE:012Ch name \"PART-B\"\n"
       "  short data block: 10 of 300 bytes present\n",
       "", 2},
      // A header no machine writes (size 0, or an attribute other than a
      // file mode) is no record: what follows is bytes after the data block.
      {"a record of size 0 is no record", kA + mzt_declaring(0, Bytes(17, ' '), "") + kC,
       "t: mzt ATTR:01h DTADR:1200h EXADR:1200h SIZE:0006h name \"LOADER\"\n  257 bytes after the data block\n", "", 0},
      {"a memory dump after a record is no record", kA + Bytes(300, '\x7E'),
       "t: mzt ATTR:01h DTADR:1200h EXADR:1200h SIZE:0006h name \"LOADER\"\n  300 bytes after the data block\n", "", 0},
      {"fewer than 128 bytes after a record are trailing bytes", kA + Bytes(127, '\x01'),
       "t: mzt ATTR:01h DTADR:1200h EXADR:1200h SIZE:0006h name \"LOADER\"\n  127 bytes after the data block\n", "", 0},
      {"p6 records follow where the marker is",
       p6_file(0x01, 0x1200, 0x1200, "ONE   ", "1") + p6_file(0x01, 0x1300, 0x1300, "TWO   ", "22") + "\xD3\xD3junk",
       "t: record 1: p6 ATTR:01h DTADR:1200h EXADR:1200h SIZE:0001h name \"ONE\"\n"
       "t: record 2: p6 ATTR:01h DTADR:1300h EXADR:1300h SIZE:0002h name \"TWO\"\n"
       "  6 bytes after the data block\n",
       "", 0},
      {"an obj file holds one record whatever its data", obj_file("_SOS 01 1200 1200\n", kA),
       "t: obj ATTR:01h DTADR:1200h EXADR:1200h SIZE:0086h\n", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_afresh();
    write("t", c.image);
    const CommandResult result = mcconv({"info", "t"});
    EXPECT_EQ(c.out, result.out);
    // A short data block is reported on standard output as part of the listing, so standard error
    // stays empty and status 2 alone sets that case apart from the others.
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(c.status, result.status);
  }
}

TEST_F(TapeImage, ConvertTakesTheFirstRecordAndWarnsOfTheRest) {
  write("tape.mzt", kA + kB + kC);
  CommandResult result = mcconv({"convert", "--to", "obj", "tape.mzt"});
  // Status 2 goes with a warning: the first record is still converted and written, as the read of
  // tape.obj below shows.
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(error_line("tape.mzt", "warning: 2 more records ignored; --all-records converts each"), result.err);
  EXPECT_EQ(obj_file("_SOS 01 1200 1200\n", "loader"), read("tape.obj"));

  struct Case {
    std::string record;
    int status;
    std::string err;
  };
  // The two failures differ in kind. Record 4 is a valid number that this image does not have, so
  // the error names the file; 0 is outside the range the option accepts, so the error is one of
  // usage and points to the help.
  const Case cases[] = {
      {"2", 0, ""},
      {"3", 0, ""},
      {"4", 1, error_line("tape.mzt", "no record 4 (the image holds 3)")},
      {"0", 1, std::string("mcconv: --record 0: not a record number from 1 to 65536\n") + try_help("convert")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("--record " + c.record);
    // With bin as the format and "-o -" the record's data arrives on standard output without a
    // header, so it can be compared directly with what kB and kC were built from.
    result = mcconv({"convert", "--to", "bin", "--record", c.record, "-o", "-", "tape.mzt"}, with_binary_output());
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ(c.err, result.err);
    if (c.record == "2") {
      EXPECT_EQ(Bytes(300, '\x5A'), result.out);
    }
    if (c.record == "3") {
      EXPECT_EQ("c", result.out);
    }
  }
}

TEST_F(TapeImage, AllRecordsGoToNumberedFiles) {
  write("in/tape.mzt", kA + kB + kC);
  // Without -d the numbered files land beside the input, in "in", and not in the directory the
  // command runs in.
  CommandResult result = mcconv({"convert", "--to", "mzt", "--all-records", native("in/tape.mzt")});
  EXPECT_EQ(0, result.status) << result.err;
  // Converted to their own format, the records keep their headers whole.
  EXPECT_EQ(kA, read("in/tape-1.mzt"));
  EXPECT_EQ(kB, read("in/tape-2.mzt"));
  EXPECT_EQ(kC, read("in/tape-3.mzt"));
  result = mcconv({"convert", "--to", "p6", "--all-records", "-d", "out", native("in/tape.mzt")});
  EXPECT_EQ(0, result.status);
  // The p6 name field is 6 bytes, which "PART-B" fills exactly, so the spaces that followed it in
  // the mzt header are gone.
  EXPECT_EQ(p6_file(0x01, 0x1900, 0x1202, "PART-B", Bytes(300, '\x5A')), read("out/tape-2.p6"));
  // No-clobber holds for each output.
  result = mcconv({"convert", "--to", "p6", "--all-records", "-d", "out", native("in/tape.mzt")});
  // The run does not stop at the first file it may not replace: three outputs exist, so three
  // error lines are expected, in record order.
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line(native("out/tape-1.p6"), "already exists; --force replaces it") +
                error_line(native("out/tape-2.p6"), "already exists; --force replaces it") +
                error_line(native("out/tape-3.p6"), "already exists; --force replaces it"),
            result.err);
  // For a named input, -o is refused together with --all-records. For standard input it is
  // accepted, as the next test shows, because there it supplies the base of the names.
  result = mcconv({"convert", "--to", "p6", "--all-records", "-o", "x.p6", "in/tape.mzt"});
  EXPECT_EQ(
      std::string("mcconv: --all-records makes one output per record: use -d DIR, not -o\n") + try_help("convert"),
      result.err);
}

// Standard input has no name to number its records' outputs by: -o gives
// one, as an input's own would ("-o parts/tape.mzt": parts/tape-1.mzt, ...);
// without it the run is refused once, before anything is read.
TEST_F(TapeImage, AllRecordsFromStandardInputAreNamedAfterO) {
  write("tape.mzt", kA + kB + kC);
  fs::create_directories(dir_ / "parts");
  CommandResult result = mcconv({"convert", "--to", "mzt", "--all-records", "-o", native("parts/tape.mzt"), "-"},
                                with_standard_input(kA + kB + kC));
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(kA, read("parts/tape-1.mzt"));
  EXPECT_EQ(kB, read("parts/tape-2.mzt"));
  EXPECT_EQ(kC, read("parts/tape-3.mzt"));
  // A base without an extension gets the one of the output format, so "part" becomes part-3.obj
  // for the third record.
  result = mcconv({"convert", "--to", "obj", "--all-records", "-o", "part", "-"}, with_standard_input(kA + kB + kC));
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(obj_file("_SOS 02 7900 1204\n", "c"), read("part-3.obj")) << "the format's extension";
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // A directory alone is not enough, since it says where the outputs go but not what they are
  // called. "-o -" is refused as a usage error, because one stream cannot hold one output per
  // record.
  const Case refused[] = {
      {{"convert", "--to", "mzt", "--all-records", "-"},
       error_line("standard input", "no file name to name an output by: give -o PATH")},
      {{"convert", "--to", "mzt", "--all-records", "-d", "out", "-"},
       error_line("standard input", "no file name to name an output by: give -o PATH")},
      {{"convert", "--to", "mzt", "--all-records", "-o", "-", "-"},
       "mcconv: --all-records makes one output per record: -o NAME names them NAME-1, NAME-2, ..., not -o -\n" +
           try_help("convert")},
  };
  for (const Case& c : refused) {
    // The argument before the last tells the cases apart, as the last one is "-" in each: the
    // traces read "--all-records", "out" and "-".
    SCOPED_TRACE(c.args[c.args.size() - 2]);
    result = mcconv(c.args, with_standard_input(kA + kB + kC));
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(c.err, result.err);
  }
  // A refused run must leave nothing behind: neither the directory given with -d nor a file named
  // by taking the "-" of "-o -" as a base.
  EXPECT_FALSE(exists("out"));
  EXPECT_FALSE(exists("-1.mzt"));
}

TEST_F(TapeImage, JoinMixedInputsIntoMztAndP6) {
  write("a.obj", obj_file("_SOS 01 1200 1200\n", "loader"));
  write("b.p6", p6_file(0x01, 0x1900, 0x1202, "PART-B", Bytes(300, '\x5A')));
  write("c.mzt", kC);
  CommandResult result = mcconv({"join", "--to", "mzt", "-o", "tape.mzt", "a.obj", "b.p6", "c.mzt"});
  EXPECT_EQ(0, result.status) << result.err;
  // The obj input carries no name, so its record is named after the file, a.obj. That name is the
  // byte A1 in the mzt image and the letter "a" in the p6 image below, filled with spaces to 17
  // and 6 bytes. The record from c.mzt goes into the mzt image unchanged, NUL filler included.
  EXPECT_TRUE(same_bytes(mzt_file(0x01, "\xA1" + Bytes(16, ' '), 0x1200, 0x1200, "loader") +
                             mzt_file(0x01, "PART-B" + Bytes(11, ' '), 0x1900, 0x1202, Bytes(300, '\x5A')) + kC,
                         read("tape.mzt")));
  result = mcconv({"join", "--to", "p6", "-o", "tape.p6", "a.obj", "b.p6", "c.mzt"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_TRUE(same_bytes(p6_file(0x01, 0x1200, 0x1200, "a     ", "loader") +
                             p6_file(0x01, 0x1900, 0x1202, "PART-B", Bytes(300, '\x5A')) +
                             p6_file(0x02, 0x7900, 0x1204, "PART-C", "c"),
                         read("tape.p6")));
  // An image as input gives all its records.
  result = mcconv({"join", "--to", "mzt", "-o", "twice.mzt", "tape.mzt", "tape.p6"});
  EXPECT_EQ(0, result.status);
  result = mcconv({"info", "twice.mzt"});
  // Three records from the mzt image and three from the p6 image make six, in the order of the
  // arguments. Record 6 is therefore PART-C as read back from p6, with its attribute and address
  // intact.
  EXPECT_NE(std::string::npos, result.out.find("record 6: mzt ATTR:02h DTADR:7900h"));
}

TEST_F(TapeImage, SplitThenJoinGivesTheSameBytes) {
  // The list holds plain literals; binding them to a std::string makes the "tape." + format
  // expressions below valid, as two character pointers cannot be added.
  for (const std::string format : {"mzt", "p6"}) {
    SCOPED_TRACE(format);
    start_afresh();
    write("a.obj", obj_file("_SOS 01 1200 1200\n", "loader"));
    write("b.p6", p6_file(0x01, 0x1900, 0x1202, "PART-B", Bytes(300, '\x5A')));
    // The steps are asserted, not just expected, because each reads files written by the one
    // before and the comparison means nothing if one of them failed.
    ASSERT_EQ(0, mcconv({"join", "--to", format, "-o", "tape." + format, "a.obj", "b.p6"}).status);
    ASSERT_EQ(0, mcconv({"convert", "--to", format, "--all-records", "-d", "parts", "tape." + format}).status);
    ASSERT_EQ(0, mcconv({"join", "--to", format, "-o", "again." + format, native("parts/tape-1." + format),
                         native("parts/tape-2." + format)})
                     .status);
    EXPECT_TRUE(same_bytes(read("tape." + format), read("again." + format)));
  }
  const Bytes real = read_file(real_image());
  // The made-up images have been tested by now, so a missing real file ends the test with a note.
  // GTEST_SKIP here would mark the whole test as skipped, although the loop above has run.
  if (real.empty()) {
    std::printf("note: the real image is left out: no %s\n", real_image().string().c_str());
    return;
  }
  start_afresh();
  write("baryon.mzt", real);
  ASSERT_EQ(0, mcconv({"convert", "--to", "mzt", "--all-records", "baryon.mzt"}).status);
  // The three part names are written out, so this relies on the real image holding exactly three
  // records; TheRealThreeRecordImage checks that count against the file's size.
  ASSERT_EQ(0,
            mcconv({"join", "--to", "mzt", "-o", "again.mzt", "baryon-1.mzt", "baryon-2.mzt", "baryon-3.mzt"}).status);
  EXPECT_TRUE(same_bytes(real, read("again.mzt"))) << "names padded with carriage returns are kept";
}

// The numbers of a split are as wide as its count's: in the order of their
// names (as a shell's * gives them) the parts join back into the image. A
// split of 9 or fewer keeps -1 to -9.
TEST_F(TapeImage, ASplitIsNumberedSoThatItsNamesSortInOrder) {
  struct Case {
    int count;
    const char* from;  // the image, or a recording of it
    const char *first, *last;
  };
  // 9 and 10 lie on either side of the change in width. Without the leading zero, tape-10.mzt
  // would sort before tape-2.mzt and the join would put the tenth record second. The p6 and wav
  // rows show that the count, not the kind of input, sets the width.
  const Case cases[] = {
      {9, "mzt", "tape-1.mzt", "tape-9.mzt"},
      {10, "mzt", "tape-01.mzt", "tape-10.mzt"},
      {12, "p6", "tape-01.mzt", "tape-12.mzt"},
      {12, "wav", "tape-01.mzt", "tape-12.mzt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.count) + " records of " + c.from);
    start_afresh();
    Bytes image;
    for (int i = 1; i <= c.count; ++i) {
      const std::string name = "PART" + std::to_string(i);
      // Record i has its own name and 10 + i bytes of data, so two records in the wrong order
      // cannot give the same image. The longest name, "PART12", still fits the 6 bytes of a p6
      // name.
      image += mzt_file(0x01, name + Bytes(17 - name.size(), '\r'), 0x1200, 0x1200, Bytes(10 + i, 'x'));
    }
    write("all.mzt", image);
    const std::string tape = std::string("tape.") + c.from;
    if (std::string(c.from) == "mzt") {
      write(tape, image);
    } else if (std::string(c.from) == "p6") {
      ASSERT_EQ(0, mcconv({"join", "--to", "p6", "-o", tape, "all.mzt"}).status);
    } else {
      ASSERT_EQ(0, mcconv({"join", "--to", "wav", "--rate", "11025", "-o", tape, "all.mzt"}).status);
    }
    const CommandResult split = mcconv({"convert", "--to", "mzt", "--all-records", "-d", "s", tape});
    ASSERT_EQ(0, split.status) << split.err;
    // These five fixed arguments come first, and the parts found on disk are appended after them.
    // The offset 5 in the sort and in the checks below must change if an argument is added here.
    std::vector<std::string> join = {"join", "--to", "mzt", "-o", "again.mzt"};
    for (const auto& entry : fs::directory_iterator(dir_ / "s"))
      join.push_back(native("s/" + entry.path().filename().string()));
    // Directory iteration has no set order, so the names are sorted as a shell would sort them.
    // Starting at the sixth element keeps the command and its options in place.
    std::sort(join.begin() + 5, join.end());
    // This also proves that the split wrote one file per record and nothing else: 12 records must
    // give 17 arguments. It is asserted because join[5] below must exist.
    ASSERT_EQ(static_cast<std::size_t>(5 + c.count), join.size());
    EXPECT_EQ(native(std::string("s/") + c.first), join[5]);
    EXPECT_EQ(native(std::string("s/") + c.last), join.back());
    ASSERT_EQ(0, mcconv(join).status);
    // The records in the image's order, each as the split converted it.
    ASSERT_EQ(0, mcconv({"join", "--to", "mzt", "-o", "whole.mzt", tape}).status);
    // The yardstick is the tape joined straight to mzt, not the image built above, since a p6 or
    // wav tape need not give back the same header bytes. Both sides have gone through the same
    // conversion, so what is compared is the order and completeness of the parts.
    EXPECT_TRUE(same_bytes(read("whole.mzt"), read("again.mzt")));
  }
}

TEST_F(TapeImage, TheRealThreeRecordImage) {
  const Bytes real = read_file(real_image());
  if (real.empty()) GTEST_SKIP() << "no real files at " << real_image();
  write("baryon.mzt", real);
  const CommandResult result = mcconv({"info", "--json", "baryon.mzt"});
  EXPECT_EQ(0, result.status);
  // Each record's values, read from the file's bytes at each header.
  std::string expected;
  std::size_t at = 0;
  for (int record = 1; record <= 3; ++record) {
    // Offsets within a record's header: attribute at 0, name from 1 to 17, then three
    // low-byte-first words, the size at 18, DTADR at 20 and EXADR at 22. The expected text is
    // built from these bytes and not from the converter's own output.
    const unsigned size = le16_at(real, at + 18);
    const std::string field = real.substr(at + 1, 17);
    // The name ends at the first carriage return. If there is none, find returns npos and substr
    // keeps all 17 bytes. The name is put into the JSON below without escaping, so it must hold no
    // quotes, backslashes or control characters.
    const std::string name = field.substr(0, field.find('\r'));
    const std::string name_hex = hex_digits(name);
    expected += "{\"file\":\"baryon.mzt\",\"record\":" + std::to_string(record) +
                ",\"format\":\"mzt\",\"attr\":" + std::to_string(static_cast<unsigned char>(real[at])) +
                ",\"dtadr\":" + std::to_string(le16_at(real, at + 20)) +
                ",\"exadr\":" + std::to_string(le16_at(real, at + 22)) + ",\"size\":" + std::to_string(size) +
                ",\"present\":" + std::to_string(size) + ",\"name\":\"" + name + "\",\"name_hex\":\"" + name_hex +
                "\",\"trailing\":0" +
                hex_values(static_cast<unsigned char>(real[at]), le16_at(real, at + 20), le16_at(real, at + 22), size) +
                "}\n";
    // The next header starts right after the data: a 128-byte header plus the declared size, with
    // no gap between records.
    at += 128 + size;
  }
  EXPECT_EQ(real.size(), at) << "three records fill the file";
  EXPECT_EQ(expected, result.out);
}

TEST_F(TapeImage, JoinRefusalsLeaveNoImage) {
  write("a.obj", obj_file("_SOS 01 1200 1200\n", "loader"));
  write("notes.txt", "notes");
  struct Case {
    std::vector<std::string> args;
    std::string err;
  };
  // In the notes.txt and missing.obj cases a good input comes first, so they show that a later
  // failure leaves no half-made image. An abbreviated option is reported by its full name:
  // --all-rec as --all-records. In the cluster -fxd, f is accepted and the unknown x is reported
  // before d is reached.
  const Case cases[] = {
      {{"join", "--to", "obj", "-o", "x.obj", "a.obj"},
       std::string(
           "mcconv: join writes mzt or p6 images, a wav recording or a pulse file; obj and bin hold one record\n") +
           try_help("join")},
      {{"join", "--to", "bin", "-o", "x.bin", "a.obj"},
       std::string(
           "mcconv: join writes mzt or p6 images, a wav recording or a pulse file; obj and bin hold one record\n") +
           try_help("join")},
      {{"join", "--to", "mzt", "a.obj"}, std::string("mcconv: join needs -o IMAGE\n") + try_help("join")},
      {{"join", "--to", "mzt", "-o", "x.mzt", "a.obj", "notes.txt"},
       error_line("notes.txt", "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR")},
      {{"join", "--to", "mzt", "-o", "x.mzt", "a.obj", "missing.obj"},
       error_line("missing.obj", "cannot open: No such file or directory")},
      // Options of convert and info that join does not take, however written.
      {{"join", "--to", "mzt", "-o", "x.mzt", "-d", "out", "a.obj"},
       std::string("mcconv: join takes no -d\n") + try_help("join")},
      {{"join", "--to", "mzt", "-o", "x.mzt", "--directory=out", "a.obj"},
       std::string("mcconv: join takes no --directory\n") + try_help("join")},
      {{"join", "--to", "mzt", "-o", "x.mzt", "--record", "3", "a.obj"},
       std::string("mcconv: join takes no --record\n") + try_help("join")},
      {{"join", "--to", "mzt", "-o", "x.mzt", "--all-rec", "a.obj"},
       std::string("mcconv: join takes no --all-records\n") + try_help("join")},
      {{"join", "--to", "mzt", "-o", "x.mzt", "--json", "a.obj"},
       std::string("mcconv: join takes no --json\n") + try_help("join")},
      {{"join", "--to", "mzt", "-o", "x.mzt", "-fxd", "a.obj"},
       std::string("mcconv: unknown option '-x'\n") + try_help("join")},
      {{"join", "--to", "mzt", "-o", "x.mzt", "--bogus", "a.obj"},
       std::string("mcconv: unknown option '--bogus'\n") + try_help("join")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    const CommandResult result = mcconv(c.args);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(c.err, result.err);
    // Comparing the whole set of files catches more than a missing output would: a leftover
    // temporary file or a newly made "out" directory entry would also show up if it held a file.
    EXPECT_EQ((std::set<std::string>{"a.obj", "notes.txt"}), files());
  }
  write("x.mzt", "precious");
  CommandResult result = mcconv({"join", "--to", "mzt", "-o", "x.mzt", "a.obj"});
  EXPECT_EQ(error_line("x.mzt", "already exists; --force replaces it"), result.err);
  EXPECT_EQ("precious", read("x.mzt"));
  // With -f the old image may be replaced, but the second input cannot be read, so the join fails.
  // The old contents must survive, which means they may not be touched before the inputs have been
  // read.
  result = mcconv({"join", "--to", "mzt", "-f", "-o", "x.mzt", "a.obj", "notes.txt"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ("precious", read("x.mzt")) << "a failed join leaves the old image";
  EXPECT_EQ((std::set<std::string>{"a.obj", "notes.txt", "x.mzt"}), files());
  // The rest depends on a file size limit and its system error text, which the test does not try
  // on Windows.
  if (windows_build()) return;
  // The image would need 134 bytes for a.obj and 4128 for this one, well over the 1024 allowed.
  // The limit is given just to the join run, so the test can still write this larger input itself.
  write("big.obj", obj_file("_SOS 01 1200 1200\n", Bytes(4000, 'x')));
  result = mcconv({"join", "--to", "mzt", "-o", "y.mzt", "a.obj", "big.obj"}, with_file_size_limit(1024));
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("y.mzt", "cannot write: File too large"), result.err);
  // When the write itself fails, the part already written must not stay behind under the output
  // name.
  EXPECT_FALSE(exists("y.mzt"));
}

TEST_F(TapeImage, AnImageHoldsAtMost65536Records) {
  // 65,537 records of one byte each: 8.4 MB.
  const Bytes record = mzt_file(0x01, Bytes(17, ' '), 0x1200, 0x1200, "x");
  Bytes image;
  image.reserve(record.size() * 65537);
  for (int i = 0; i < 65537; ++i) image += record;
  write("many.mzt", image);
  const CommandResult result = mcconv({"info", "many.mzt"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("many.mzt", "record 65537: more than 65536 records in one image"), result.err);
  // The limit is met while listing, not before it: the 65536 allowed records are printed, one line
  // each, and the error for the next one follows on standard error.
  EXPECT_EQ(65536, std::count(result.out.begin(), result.out.end(), '\n'));
}

}  // namespace

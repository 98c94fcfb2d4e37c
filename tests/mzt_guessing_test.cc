// Guessing that a file is an mzt one, end to end: the files the machines and
// the tools write are read, a start that only looks like a header is said to
// be one, and a raw binary read from one says what it keeps.
#include "frontend_fixture.h"

namespace {

// An mzt header whose comment (bytes 24 to 127) is not blank, declaring
// `declared` bytes, then `data`.
Bytes commented_mzt(unsigned declared, const Bytes& data) {
  Bytes comment = "(C) 1983 GAMES CO";
  comment += Bytes(104 - comment.size(), ' ');
  return "\x01" + ("GAME" + Bytes(13, '\r')) + le16(declared) + le16(0x1200) + le16(0x1200) + comment + data;
}

const Bytes k6598(6598, '\x3E');

TEST_F(Frontend, OurOwnMztOfASeventeenCharacterNameIsRead) {
  write("ABCDEFGHIJKLMNOPQRS.obj", obj_file("_SOS 01 1200 1200\n", kCode));
  ASSERT_EQ(0, run("objzemzt", {"ABCDEFGHIJKLMNOPQRS.obj"}).status);
  ASSERT_EQ("ABCDEFGHIJKLMNOPQ", read("ABCDEFGHIJKLMNOPQRS.mzt").substr(1, 17)) << "the name fills the field";
  const CommandResult result = mcconv({"info", "ABCDEFGHIJKLMNOPQRS.mzt"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ("", result.err);
  EXPECT_EQ("ABCDEFGHIJKLMNOPQRS.mzt: mzt ATTR:01h DTADR:1200h EXADR:1200h SIZE:0008h name \"ABCDEFGHIJKLMNOPQ\"\n",
            result.out);
}

// Each is read, and converted; a short one with the short-data warning.
TEST_F(Frontend, MztFilesOfEveryRealKindAreGuessed) {
  struct Case {
    const char* what;
    Bytes file;
    int status;
    std::string err;
  };
  const Bytes kShortWarning =
      "warning: short data block: 2502 of 6598 bytes present, the missing 4096 written as zeros";
  const Case cases[] = {
      {"only the header", mzt_declaring(6598, "GAME" + Bytes(13, '\r'), ""), 2,
       "warning: short data block: 0 of 6598 bytes present, the missing 6598 written as zeros"},
      {"a dump cut short", mzt_declaring(6598, "GAME" + Bytes(13, '\r'), k6598.substr(0, 2502)), 2, kShortWarning},
      {"control codes between the letters",
       mzt_file(0x02,
                "H\x05U\x05"
                "BASIC" +
                    Bytes(8, '\r'),
                0x1200, 0x1200, kCode),
       0, ""},
      {"bytes after the name's CR",
       mzt_file(0x01, Bytes("GAME\r\x01\x02\0\xFFXYZ\r\r\r\r\r\r", 17), 0x1200, 0x1200, kCode), 0, ""},
      {"attribute 42h", mzt_file(0x42, "GAME" + Bytes(13, '\r'), 0x1200, 0x1200, kCode), 0, ""},
      {"attribute 47h", mzt_file(0x47, "GAME" + Bytes(13, '\r'), 0x1200, 0x1200, kCode), 0, ""},
      {"a comment, the block whole", commented_mzt(8, kCode), 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_afresh();
    write("in.mzt", c.file);
    CommandResult result = mcconv({"info", "--json", "in.mzt"});
    EXPECT_EQ(c.status, result.status) << result.err;
    EXPECT_NE(std::string::npos, result.out.find("\"format\":\"mzt\"")) << result.out;
    result = mcconv({"convert", "--to", "obj", "in.mzt"});
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ(c.err.empty() ? "" : error_line("in.mzt", c.err), result.err);
    EXPECT_TRUE(exists("in.obj"));
  }
}

// A start that reads as a header, short of the sign guessing asks for: the
// refusal says what was seen and how to read it, not to read it as a raw
// binary; --from mzt then does.
TEST_F(Frontend, AStartThatReadsAsAnMztHeaderIsSaidToBeOne) {
  struct Case {
    const char* what;
    Bytes file;
    std::string reason;
    int as_mzt;  // the status of --from mzt
  };
  const Case cases[] = {
      {"cut short", commented_mzt(6598, k6598.substr(0, 2502)),
       "an mzt header for 6598 bytes, 2502 present: --from mzt reads it", 2},
      {"only the header", commented_mzt(6598, ""), "an mzt header for 6598 bytes, 0 present: --from mzt reads it", 2},
      {"bytes after the block", commented_mzt(8, kCode + "TRAILING"),
       "an mzt header for 8 bytes, 8 present: --from mzt reads it", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_afresh();
    write("in.mzt", c.file);
    CommandResult result = mcconv({"info", "in.mzt"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(error_line("in.mzt", c.reason), result.err);
    result = mcconv({"convert", "--to", "obj", "in.mzt"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(error_line("in.mzt", c.reason), result.err);
    EXPECT_FALSE(exists("in.obj"));
    result = mcconv({"convert", "--from", "mzt", "--to", "obj", "in.mzt"});
    EXPECT_EQ(c.as_mzt, result.status) << result.err;
    EXPECT_TRUE(exists("in.obj"));
  }
  // From a pipe, the bytes present are not known before they are read.
  const CommandResult piped = mcconv({"info", "-"}, with_standard_input(commented_mzt(6598, k6598.substr(0, 2502))));
  EXPECT_EQ(1, piped.status);
  EXPECT_EQ(error_line("standard input", "an mzt header for 6598 bytes: --from mzt reads it"), piped.err);
}

// --from bin keeps a header as program bytes: said with a warning, which a
// raw program does not get.
TEST_F(Frontend, ARawBinaryThatStartsWithAHeaderIsWarnedOf) {
  const std::string kKept =
      "warning: its first 128 bytes read as an mzt header, kept as program bytes; --from mzt reads it as one";
  write("game.mzt", mzt_file(0x01, "GAME" + Bytes(13, '\r'), 0x1200, 0x1200, kCode));
  write("cut.mzt", commented_mzt(6598, k6598.substr(0, 2502)));
  write("raw.bin", Bytes("\x01\x00\x12\x21\x00\x13\xC9", 7) + Bytes(300, '\0'));
  for (const char* file : {"game.mzt", "cut.mzt"}) {
    SCOPED_TRACE(file);
    CommandResult result =
        mcconv({"convert", "--from", "bin", "--load", "1200", "--to", "obj", "-o", "out.obj", "--force", file});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(error_line(file, kKept), result.err);
    const Bytes written = read("out.obj");
    EXPECT_TRUE(same_bytes(read(file), written.substr(written.find('\n') + 1))) << "the header is in the program";
    result = mcconv({"join", "--from", "bin", "--load", "1200", "--to", "mzt", "-o", "joined.mzt", "--force", file});
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(error_line(file, kKept), result.err);
  }
  const CommandResult raw = mcconv({"convert", "--from", "bin", "--load", "1200", "--to", "obj", "raw.bin"});
  EXPECT_EQ(0, raw.status);
  EXPECT_EQ("", raw.err);
}

}  // namespace

// The built commands, started under their real names in a fresh folder:
// standard output byte for byte, exit status, and the files left behind.
#include "end_to_end_fixture.h"

namespace {

// Starts the built converter as a separate process in the fixture's temporary folder and compares
// what it prints, its exit status and the files it leaves. A test writes an input, runs a command
// and checks the result against bytes put together by the fixture's builders. `run` starts a
// command from where it was built, while `run_as` and `add_command` first place the executable in
// the folder under a chosen name, which then shows up in `files()` too. The two table-driven tests
// empty the folder before each row, so no row sees another's files.
TEST_F(EndToEnd, NoArgumentPrintsTheSixUsageLinesUnderEveryName) {
  std::string from_list;
  for (const std::string& name : command_names()) from_list += "usage: " + name + " <filename>\n";
  // The usage text is a fixed literal and the names come from the build's list, so a command
  // added, dropped or reordered in one place alone fails here.
  EXPECT_EQ(kUsage, from_list) << "usage text and command list disagree";
  for (const std::string& name : command_names()) {
    const CommandResult result = run(name, {});
    EXPECT_EQ(kUsage, result.out) << name;
    EXPECT_EQ("", result.err) << name;
    EXPECT_EQ(1, result.status) << name;
  }
  EXPECT_TRUE(files().empty());
}

// One row of the conversion table. `output_name` serves twice: it is expected in the printed arrow
// line and is the file read back. `values` has no newline; the test adds it.
struct Conversion {
  const char* command;
  std::string input_name;
  Bytes input;
  std::string output_name;
  Bytes output;
  const char* values;  // the header-values line
};

// An obj header holds no name, so the name field is filled from the base path: game.obj gives
// "game" padded with spaces to 6 characters for p6 and 17 for mzt. Between p6 and mzt the name in
// the header is carried over instead, which is why x.p6 yields "AB" and not "x".
TEST_F(EndToEnd, EveryCommandConvertsASmallFile) {
  const Conversion cases[] = {
      {"objzep6", "game.obj", obj_file("_SOS 01 1200 1234\n", kCode), "game.p6",
       p6_file(0x01, 0x1200, 0x1234, "game  ", kCode), "ATTR:01h DTADR:1200h EXADR:1234h SIZE:0008h"},
      {"objzemzt", "game.obj", obj_file("_SOS 01 1200 1234\n", kCode), "game.mzt",
       mzt_file(0x01, "game" + Bytes(13, ' '), 0x1200, 0x1234, kCode), "ATTR:01h DTADR:1200h EXADR:1234h SIZE:0008h"},
      {"p6zeobj", "GAME.P6", p6_file(0x02, 0xC000, 0xC003, "AB    ", kCode), "GAME.obj",
       obj_file("_SOS 02 C000 C003\n", kCode), "ATTR:02h DTADR:C000h EXADR:C003h SIZE:0008h"},
      {"p6zemzt", "x.p6", p6_file(0x02, 0xC000, 0xC003, "AB    ", kCode), "x.mzt",
       mzt_file(0x02, "AB" + Bytes(15, ' '), 0xC000, 0xC003, kCode), "ATTR:02h DTADR:C000h EXADR:C003h SIZE:0008h"},
      {"mztzeobj", "tape.mzt", mzt_file(0x01, "BARYON" + Bytes(11, '\r'), 0x1900, 0x1202, kCode), "tape.obj",
       obj_file("_SOS 01 1900 1202\n", kCode), "ATTR:01h DTADR:1900h EXADR:1202h SIZE:0008h"},
      {"mztzep6", "tape.mzt", mzt_file(0x01, "BARYON" + Bytes(11, '\r'), 0x1900, 0x1202, kCode), "tape.p6",
       p6_file(0x01, 0x1900, 0x1202, "BARYON", kCode), "ATTR:01h DTADR:1900h EXADR:1202h SIZE:0008h"},
      // The base path is cut at the first '.', even inside a directory name.
      {"objzemzt", "dir.old/game.obj", obj_file("_SOS 01 1200 1200\n", "X"), "dir.mzt",
       mzt_file(0x01, "dir" + Bytes(14, ' '), 0x1200, 0x1200, "X"), "ATTR:01h DTADR:1200h EXADR:1200h SIZE:0001h"},
      {"objzep6", "game.tar.obj", obj_file("_SOS 01 1200 1200\n", "X"), "game.p6",
       p6_file(0x01, 0x1200, 0x1200, "game  ", "X"), "ATTR:01h DTADR:1200h EXADR:1200h SIZE:0001h"},
  };
  for (const Conversion& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.input_name);
    // The first and last rows both write game.p6, so a leftover could otherwise be taken for a
    // fresh output.
    start_afresh();
    write(c.input_name, c.input);
    const CommandResult result = run(c.command, {c.input_name});
    EXPECT_EQ(std::string(c.values) + "\n" + c.input_name + " -> " + c.output_name + "\n", result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(0, result.status);
    EXPECT_EQ(c.output, read(c.output_name));
  }
}

// The header comes back with upper-case digits padded to two and four places and a bare line feed:
// "1f abcd 12" becomes "1F ABCD 0012". The data begins with whitespace bytes, which must not be
// swallowed with the header's line end. `run_as` is needed because objzeobj is not among the six
// built names.
TEST_F(EndToEnd, SameFormatInAndOutNormalisesTheHeaderInPlace) {
  write("game.obj", obj_file("_SOS 1f abcd 12\r\n", kCode));
  const CommandResult result = run_as("objzeobj", {"game.obj"});
  EXPECT_EQ("ATTR:1Fh DTADR:ABCDh EXADR:0012h SIZE:0008h\ngame.obj -> game.obj\n", result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(obj_file("_SOS 1F ABCD 0012\n", kCode), read("game.obj"));
}

TEST_F(EndToEnd, BackslashPathIsCutAtItsFirstDotToo) {
  // On Windows "dir.old\game.obj" is a file in a folder; elsewhere it is one
  // file name with a backslash in it. Either way the base path is "dir".
  write(windows_build() ? "dir.old/game.obj" : "dir.old\\game.obj", obj_file("_SOS 01 1200 1200\n", "X"));
  // The argument has a backslash on both platforms, so one expected message serves both.
  const CommandResult result = run("objzemzt", {"dir.old\\game.obj"});
  EXPECT_EQ("ATTR:01h DTADR:1200h EXADR:1200h SIZE:0001h\ndir.old\\game.obj -> dir.mzt\n", result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(mzt_file(0x01, "dir" + Bytes(14, ' '), 0x1200, 0x1200, "X"), read("dir.mzt"));
}

TEST_F(EndToEnd, WindowsPathWithDriveLetterAndDottedFolder) {
  if (!windows_build()) GTEST_SKIP() << "drive letters mean something only to a Windows build";
  // Wine shows the Unix root as drive Z:.
  write("work.d/game.obj", obj_file("_SOS 01 1200 1200\n", "X"));
  const std::string argument = "Z:" + native((dir_ / "work.d/game.obj").string());
  const CommandResult result = run("objzemzt", {argument});
  const std::string output = "Z:" + native(dir_.string()) + "\\work.mzt";
  EXPECT_EQ("ATTR:01h DTADR:1200h EXADR:1200h SIZE:0001h\n" + argument + " -> " + output + "\n", result.out);
  EXPECT_EQ(0, result.status);
  // The name field takes the start of the whole base path, drive and folders included. Its 17
  // characters are "Z:\tmp\" (7) and "converter-" (10), so the random end of the folder name is
  // not part of it.
  EXPECT_EQ(mzt_file(0x01, ("Z:" + native(dir_.string()) + "\\work").substr(0, 17), 0x1200, 0x1200, "X"),
            read("work.mzt"));
}

TEST_F(EndToEnd, OnlyTheFirstArgumentIsUsed) {
  write("a.obj", obj_file("_SOS 01 1200 1200\n", "A"));
  // b.obj and c.obj do not exist, so an attempt to open either would add a message to the output.
  const CommandResult result = run("objzemzt", {"a.obj", "b.obj", "c.obj"});
  EXPECT_EQ("ATTR:01h DTADR:1200h EXADR:1200h SIZE:0001h\na.obj -> a.mzt\n", result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ((std::set<std::string>{"a.obj", "a.mzt"}), files());
}

TEST_F(EndToEnd, ProgramNameMayCarryADirectoryAndAnExtension) {
  write("game.obj", obj_file("_SOS 01 1200 1200\n", "A"));
  const CommandResult result = run_as("tools.d/objzemzt.exe", {"game.obj"});
  EXPECT_EQ("ATTR:01h DTADR:1200h EXADR:1200h SIZE:0001h\ngame.obj -> game.mzt\n", result.out);
  EXPECT_EQ(0, result.status);
  // The mzt header is 1 attribute byte, 17 name bytes, three 2-byte numbers and 104 zero bytes,
  // 128 in all; the one data byte follows.
  EXPECT_EQ(128u + 1u, read("game.mzt").size());
}

TEST_F(EndToEnd, NameWithoutMarkersOpensTheInputThenRefusesIt) {
  write("game.obj", obj_file("_SOS 01 1200 1200\n", "A"));
  // Added once and started twice by its path, because `run_as` would try to create the same link
  // again and fail.
  const std::string converter = add_command("converter");
  CommandResult result = run_program(dir_.string(), converter, {"game.obj"});
  EXPECT_EQ("illegal format\n", result.out);
  EXPECT_EQ(1, result.status);
  // A missing file gets the open error and not "illegal format", which shows that the input is
  // opened before the name's lack of markers counts.
  result = run_program(dir_.string(), converter, {"missing.obj"});
  EXPECT_EQ("cannot open input file: missing.obj\n", result.out);
  EXPECT_EQ((std::set<std::string>{fs::path(converter).filename().string(), "game.obj"}), files());
}

// With no target format there is neither an extension nor a header: the output "game" is exactly
// the 8 data bytes.
TEST_F(EndToEnd, SourceMarkerWithoutTargetWritesTheDataBlockAloneUnderTheBasePath) {
  write("game.obj", obj_file("_SOS 01 1200 1200\n", kCode));
  const CommandResult result = run_as("objze", {"game.obj"});
  EXPECT_EQ("ATTR:01h DTADR:1200h EXADR:1200h SIZE:0008h\ngame.obj -> game\n", result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kCode, read("game"));
}

TEST_F(EndToEnd, LongArgumentIsCutTo251CharactersBeforeTheExtension) {
  const std::string name(252, 'a');  // longer than the cut, short enough for the file system
  write(name, obj_file("_SOS 01 1200 1200\n", "A"));
  const CommandResult result = run("objzep6", {name});
  // The name has no dot, so length alone decides the cut. The input is still opened under all 252
  // characters; the output name is 251 + 3 = 254 long.
  const std::string output = std::string(251, 'a') + ".p6";
  EXPECT_EQ("ATTR:01h DTADR:1200h EXADR:1200h SIZE:0001h\n" + name + " -> " + output + "\n", result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(p6_file(0x01, 0x1200, 0x1200, "aaaaaa", "A"), read(output));
}

struct Refusal {
  const char* what;
  const char* command;
  Bytes input;
  const char* out;
};

// The limits are tested one step outside: 65,536 data bytes do not fit a 16-bit size, and 127
// bytes are one short of an mzt header. The rows with size 0 carry an extra "x", so the refusal
// cannot be put down to a file that merely ends after its header.
TEST_F(EndToEnd, BadInputGetsItsMessageStatusOneAndNoOutputFile) {
  const Refusal cases[] = {
      {"not an obj file", "objzemzt", "hello world\n", "illegal format\n"},
      {"header with no data", "objzemzt", "_SOS 01 1200 1200\n", "illegal format\n"},
      {"two numbers only", "objzep6", "_SOS 01 1200\nXYZ", "illegal format\n"},
      {"65,536 data bytes", "objzemzt", obj_file("_SOS 01 0000 0000\n", Bytes(65536, 'x')), "illegal format\n"},
      {"p6 shorter than its header", "p6zemzt", "\xD3\xD3\xD3\x01", "illegal format\n"},
      {"p6 with a wrong marker", "p6zeobj", "\xD3\xD3\xD2" + Bytes(13, '\0') + "x", "illegal format\n"},
      {"p6 with size 0", "p6zeobj", p6_file(0x01, 0, 0, "ABCDEF", "") + "x", "illegal format\n"},
      {"mzt shorter than its header", "mztzeobj", Bytes(127, 'x'), "illegal format\n"},
      {"mzt with size 0", "mztzep6", mzt_file(0x01, Bytes(17, ' '), 0, 0, "") + "x", "illegal format\n"},
      {"empty file", "mztzeobj", "", "illegal format\n"},
  };
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.what);
    start_afresh();
    // The extension names no known format, so the command's name alone selects the reader.
    write("in.put", c.input);
    const CommandResult result = run(c.command, {"in.put"});
    EXPECT_EQ(c.out, result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(std::set<std::string>{"in.put"}, files());
  }
}

TEST_F(EndToEnd, LargestObjDataBlockConverts) {
  // 65,535 is FFFFh, the largest value the 16-bit size field can hold.
  const Bytes data(65535, '\x5A');
  write("big.obj", obj_file("_SOS 01 0000 0000\n", data));
  const CommandResult result = run("objzemzt", {"big.obj"});
  EXPECT_EQ("ATTR:01h DTADR:0000h EXADR:0000h SIZE:FFFFh\nbig.obj -> big.mzt\n", result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_TRUE(same_bytes(mzt_file(0x01, "big" + Bytes(14, ' '), 0, 0, data), read("big.mzt")));
}

TEST_F(EndToEnd, MissingInputIsNamedExactlyAsTyped) {
  const CommandResult result = run("objzemzt", {"./no/such.obj"});
  EXPECT_EQ("cannot open input file: ./no/such.obj\n", result.out);
  EXPECT_EQ(1, result.status);
  EXPECT_TRUE(files().empty());
}

// The header values are printed before the output is opened and the arrow line only after, so a
// failed open leaves the arrow line out.
TEST_F(EndToEnd, OutputPathThatIsADirectoryCannotBeOpened) {
  write("game.mzt", mzt_file(0x01, "GAME" + Bytes(13, ' '), 0x1200, 0x1200, "A"));
  fs::create_directory(dir_ / "game.obj");
  const CommandResult result = run("mztzeobj", {"game.mzt"});
  EXPECT_EQ("ATTR:01h DTADR:1200h EXADR:1200h SIZE:0001h\ncannot open output file: game.obj\n", result.out);
  EXPECT_EQ(1, result.status);
  // The directory is empty and could be deleted, so this checks that the failed run did not clean
  // it up as its own output.
  EXPECT_TRUE(fs::is_directory(dir_ / "game.obj"));
}

TEST_F(EndToEnd, FullDiskIsReportedAndADeviceIsNotRemoved) {
  write("game.obj", obj_file("_SOS 01 1200 1200\n", kCode));
  // /dev/full opens normally and fails on writing with "no space left", so the arrow line appears
  // before the error.
  fs::create_symlink("/dev/full", dir_ / "game.mzt");
  const CommandResult result = run("objzemzt", {"game.obj"});
  EXPECT_EQ(
      "ATTR:01h DTADR:1200h EXADR:1200h SIZE:0008h\n"
      "game.obj -> game.mzt\n"
      "cannot write output file: game.mzt\n",
      result.out);
  EXPECT_EQ("", result.err);
  EXPECT_EQ(1, result.status);
  // The output was a device, not a file this run made: nothing is removed,
  // neither the device nor the link that led to it.
  EXPECT_TRUE(fs::is_symlink(dir_ / "game.mzt"));
  EXPECT_TRUE(fs::exists("/dev/full"));
}

}  // namespace

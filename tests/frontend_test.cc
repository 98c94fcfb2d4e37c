// The mcconv front end end to end: detection and refusals, info, convert's
// names and options, no-clobber, raw binaries, exit statuses, usage errors.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>

#include "frontend_fixture.h"

namespace {

// DTADR and EXADR differ (1200h and 1234h), so a converter that swaps the two addresses or copies
// one over the other fails the comparisons built on this file.
const Bytes kObj = obj_file("_SOS 01 1200 1234\n", kCode);
// "game", the name an mzt takes from game.obj, in the machine's lower-case letters.
const Bytes kGameName = "\x97\xA1\xB3\x92";
// The attribute 02 is what info --json reports as content "basic". The name "AB" is padded to the
// six bytes of the p6 name field.
const Bytes kP6 = p6_file(0x02, 0xC000, 0xC003, "AB    ", kCode);
// EXADR (1202h) lies below DTADR (1900h): the two header values are carried as they stand, and no
// test here expects the execution address to fall inside the data block. The name is filled up
// with carriage returns to 17 bytes, where names the converter writes itself are filled up with
// spaces.
const Bytes kMzt = mzt_file(0x01, "BARYON" + Bytes(11, '\r'), 0x1900, 0x1202, kCode);

// Bytes of a fixed pseudo-random sequence whose first is no file mode.
Bytes random_bytes(std::size_t count) {
  Bytes bytes;
  std::uint32_t state = 12345;
  for (std::size_t i = 0; i < count; ++i) {
    // The multiplication wraps modulo 2^32, which unsigned arithmetic defines, so the sequence is
    // the same on every platform. The first round gives 12345 * 1103515245 + 12345 = 3554416254
    // after the wrap.
    state = state * 1103515245u + 12345u;
    // The top byte is taken because the low bits of such a generator repeat after very short
    // periods. For the first state, 3554416254, it is D3.
    bytes += static_cast<char>(state >> 24);
  }
  // The D3 that the sequence starts with is also the first byte of a p6 marker, so it is replaced
  // by 9C. The string must hold at least one byte here: count must not be 0, and the callers pass
  // 5000 and 300.
  bytes[0] = '\x9C';
  return bytes;
}

// The refusal for bytes that match no format. Several tests below spell the same text out in full,
// so a change of the wording has to be made there as well.
const char kNotMachineCodeReason[] = "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR";

// Each case goes through info --json and then through convert, and both must give the same reason
// on standard error. A new refusal needs just a row in the table, as long as its reason holds no
// character that JSON escapes.
TEST_F(Frontend, EveryRefusalSaysWhy) {
  struct Case {
    const char* what;
    Bytes file;
    // Options put before the file name. Left empty, the format is guessed from the bytes; with
    // --from it is taken as given, and the reason then tells what is wrong with that format's
    // header.
    std::vector<std::string> from;
    std::string reason;
  };
  // The same bytes can appear twice, once guessed and once named. The five-byte p6 file is "not an
  // obj, p6, ..." when guessed and "too short for a p6 header (5 bytes)" with --from p6. Byte
  // strings that hold a zero are built with an explicit length, since a plain literal would end at
  // the zero.
  const Case cases[] = {
      {"text", "hello world\n", {}, "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR"},
      {"empty", "", {}, "empty file"},
      {"p6 marker, too short to be recognised",
       Bytes("\xD3\xD3\xD3\x01\x01", 5),
       {},
       "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR"},
      {"p6 too short", Bytes("\xD3\xD3\xD3\x01\x01", 5), {"--from", "p6"}, "too short for a p6 header (5 bytes)"},
      {"mzt too short", Bytes(50, 'x'), {"--from", "mzt"}, "too short for an mzt header (50 bytes)"},
      {"p6 marker wrong",
       Bytes("\xD3\xD3\x00", 3) + Bytes(20, 'x'),
       {"--from", "p6"},
       "wrong marker bytes D3 D3 00 (a p6 file starts with D3 D3 D3)"},
      {"no _SOS", "SOS 01 1200 1200\nX", {"--from", "obj"}, "no \"_SOS\" header line"},
      {"two numbers", "_SOS 01 1200\nX", {}, "obj header with fewer than three numbers"},
      {"obj without data", "_SOS 01 1200 1200\n", {}, "empty data block"},
      {"obj of 64 KiB", obj_file("_SOS 01 1200 1200\n", Bytes(65536, 'x')), {}, "data block of 65,536 bytes or more"},
      {"p6 of size 0", p6_declaring(0, "AB    ", "x"), {"--from", "p6"}, "empty data block"},
      {"mzt of size 0", mzt_declaring(0, Bytes(17, ' '), "x"), {"--from", "mzt"}, "empty data block"},
      // Guessed, a header no machine writes is no header.
      {"p6 of size 0, guessed", p6_declaring(0, "AB    ", "x"), {}, kNotMachineCodeReason},
      {"mzt of size 0, guessed", mzt_declaring(0, Bytes(17, ' '), "x"), {}, kNotMachineCodeReason},
      {"a raw binary of 200 bytes", Bytes(200, '\x3E'), {}, kNotMachineCodeReason},
      {"random bytes", random_bytes(5000), {}, kNotMachineCodeReason},
      {"an ELF program",
       "\x7F"
       "ELF\x02\x01\x01" +
           Bytes(200, '\0'),
       {},
       kNotMachineCodeReason},
      {"an attribute that is no file mode",
       mzt_file(0x4C, Bytes(17, ' '), 0x1200, 0x1200, "code"),
       {},
       kNotMachineCodeReason},
      {"a PC-6001 BASIC tape",
       Bytes(10, '\xD3') + "GAME  " + Bytes(40, 'x'),
       {},
       "a PC-6001 BASIC tape (it starts with ten D3 bytes), not machine code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_afresh();
    write("in.dat", c.file);
    std::vector<std::string> args = {"info", "--json"};
    args.insert(args.end(), c.from.begin(), c.from.end());
    args.push_back("in.dat");
    CommandResult result = mcconv(args);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(error_line("in.dat", c.reason), result.err);
    // With --json a refused file still gets its line on standard output, beside the message on
    // standard error. The _SOS reason is the one in the table with double quotes in it, and JSON
    // needs them escaped; another reason with a quote or a backslash would need the same treatment
    // here.
    EXPECT_EQ("{\"file\":\"in.dat\",\"error\":\"" +
                  std::string(c.reason == "no \"_SOS\" header line" ? "no \\\"_SOS\\\" header line" : c.reason) +
                  "\"}\n",
              result.out);
    // convert refuses it for the same reason, and writes nothing.
    args = {"convert", "--to", "mzt"};
    // The arguments are built anew, because --json belongs to info and convert refuses it as a
    // usage error, which would hide the reason this test looks for.
    args.insert(args.end(), c.from.begin(), c.from.end());
    args.push_back("in.dat");
    result = mcconv(args);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(error_line("in.dat", c.reason), result.err);
    // The refusal has to come before any output is made: in.mzt, the name the output would take,
    // must not exist, not even empty.
    EXPECT_EQ(std::set<std::string>{"in.dat"}, files());
  }
}

// Two failures that must be told apart: a path that does not open, and one that opens but gives no
// bytes.
TEST_F(Frontend, UnreadableInputs) {
  CommandResult result = mcconv({"info", "missing.obj"});
  EXPECT_EQ(error_line("missing.obj", "cannot open: No such file or directory"), result.err);
  EXPECT_EQ(1, result.status);
  if (windows_build()) return;  // a folder does not open there at all
  fs::create_directory(dir_ / "folder.obj");
  // On POSIX a folder can be opened for reading and it is the read that fails, so the message says
  // "cannot read" and not "cannot open".
  result = mcconv({"info", "folder.obj"});
  EXPECT_EQ(error_line("folder.obj", "cannot read: Is a directory"), result.err);
  EXPECT_EQ(1, result.status);
}

TEST_F(Frontend, InfoShowsEachFormatAndItsProblems) {
  write("game.obj", kObj);
  write("game.p6", kP6);
  write("tape.mzt", kMzt + "TRAILING");
  // The header declares 100h = 256 bytes and three follow. SIZE shows the declared 0100h, while
  // the line below it and "present" in the JSON count the bytes that are there.
  write("short.p6", p6_declaring(0x100, "SHORT ", "abc"));
  // The name holds a double quote, a backslash and the bytes 80 and 7F, seven characters filled up
  // to 17. They exercise both ways of escaping: a backslash before the quote and the backslash,
  // and {80} and {7F} for bytes that have no character.
  write("odd.mzt", mzt_file(0x01, "A\"B\\C\x80\x7F" + Bytes(10, ' '), 0x1200, 0x1200, "x"));
  CommandResult result = mcconv({"info", "game.obj", "game.p6", "tape.mzt", "short.p6", "odd.mzt"});
  EXPECT_EQ(
      "game.obj: obj ATTR:01h DTADR:1200h EXADR:1234h SIZE:0008h\n"
      "game.p6: p6 ATTR:02h DTADR:C000h EXADR:C003h SIZE:0008h name \"AB\"\n"
      "tape.mzt: mzt ATTR:01h DTADR:1900h EXADR:1202h SIZE:0008h name \"BARYON\"\n"
      "  8 bytes after the data block\n"
      "short.p6: p6 ATTR:01h DTADR:1200h EXADR:1200h SIZE:0100h name \"SHORT\"\n"
      "  short data block: 3 of 256 bytes present\n"
      "odd.mzt: mzt ATTR:01h DTADR:1200h EXADR:1200h SIZE:0001h name \"A\\\"B\\\\C{80}{7F}\"\n",
      result.out);
  // What info finds odd about a file it can read, trailing bytes or a short block, is part of its
  // report on standard output. Standard error stays empty even though the status is 2.
  EXPECT_EQ("", result.err);
  EXPECT_EQ(2, result.status) << "a short data block is a warning";

  result = mcconv({"info", "--json", "game.obj", "game.p6", "tape.mzt", "short.p6", "odd.mzt"});
  // One JSON object per record and line. The numbers come twice, in decimal and as hexadecimal
  // text: 4608 is 1200h, 4660 is 1234h, 49152 is C000h. An obj file has no name field, so both
  // name members are null. name_hex gives the stored bytes without the padding, so 4122425C43807F
  // still tells exactly what the escaped name stands for.
  EXPECT_EQ(
      "{\"file\":\"game.obj\",\"record\":1,\"format\":\"obj\",\"attr\":1,\"dtadr\":4608,\"exadr\":4660,"
      "\"size\":8,\"present\":8,\"name\":null,\"name_hex\":null,\"trailing\":0,\"attr_hex\":\"01\",\"dtadr_hex\":"
      "\"1200\",\"exadr_hex\":"
      "\"1234\",\"size_hex\":\"0008\",\"content\":\"machine code\"}\n"
      "{\"file\":\"game.p6\",\"record\":1,\"format\":\"p6\",\"attr\":2,\"dtadr\":49152,\"exadr\":49155,"
      "\"size\":8,\"present\":8,\"name\":\"AB\",\"name_hex\":\"4142\",\"trailing\":0,\"attr_hex\":\"02\",\"dtadr_hex\":"
      "\"C000\",\"exadr_"
      "hex\":\"C003\",\"size_hex\":\"0008\",\"content\":\"basic\",\"dialect\":null}\n"
      "{\"file\":\"tape.mzt\",\"record\":1,\"format\":\"mzt\",\"attr\":1,\"dtadr\":6400,\"exadr\":4610,"
      "\"size\":8,\"present\":8,\"name\":\"BARYON\",\"name_hex\":\"424152594F4E\",\"trailing\":8,\"attr_hex\":\"01\","
      "\"dtadr_hex\":\"1900\",\"exadr_"
      "hex\":\"1202\",\"size_hex\":\"0008\",\"content\":\"machine code\"}\n"
      "{\"file\":\"short.p6\",\"record\":1,\"format\":\"p6\",\"attr\":1,\"dtadr\":4608,\"exadr\":4608,"
      "\"size\":256,\"present\":3,\"name\":\"SHORT\",\"name_hex\":\"53484F5254\",\"trailing\":0,\"attr_hex\":\"01\","
      "\"dtadr_hex\":\"1200\",\"exadr_"
      "hex\":\"1200\",\"size_hex\":\"0100\",\"content\":\"machine code\"}\n"
      "{\"file\":\"odd.mzt\",\"record\":1,\"format\":\"mzt\",\"attr\":1,\"dtadr\":4608,\"exadr\":4608,"
      "\"size\":1,\"present\":1,\"name\":\"A\\\"B\\\\C{80}{7F}\",\"name_hex\":\"4122425C43807F\",\"trailing\":0,\"attr_"
      "hex\":\"01\",\"dtadr_"
      "hex\":\"1200\",\"exadr_hex\":\"1200\",\"size_hex\":\"0001\",\"content\":\"machine code\"}\n",
      result.out);
  EXPECT_EQ(2, result.status);

  // Standard input, and a file path that is not ASCII.
  result = mcconv({"info", "--json", "-"}, with_standard_input(kObj));
  EXPECT_EQ(0u, result.out.find("{\"file\":\"standard input\",\"record\":1,\"format\":\"obj\""));
  EXPECT_EQ(0, result.status);
  if (!windows_build()) {
    write("\xC3\xA9t\xE9.obj", kObj);
    result = mcconv({"info", "--json", "\xC3\xA9t\xE9.obj"});
    EXPECT_EQ(0u, result.out.find("{\"file\":\"\xC3\xA9t\\u00E9.obj\",")) << "UTF-8 kept, a stray byte escaped";
  }
}

TEST_F(Frontend, InfoExitsWithOneWhenAnyFileFails) {
  write("game.obj", kObj);
  write("short.p6", p6_declaring(0x100, "SHORT ", "abc"));
  write("notes.txt", "notes");
  // The file that fails stands in the middle. The run goes on to short.p6, and although that one
  // alone would give 2 for its warning, the error of notes.txt decides the status: 1.
  CommandResult result = mcconv({"info", "game.obj", "notes.txt", "short.p6"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("notes.txt", "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR"),
            result.err);
  EXPECT_NE(std::string::npos, result.out.find("short.p6: p6")) << "the next file is still shown";
  result = mcconv({"info", "game.obj"});
  EXPECT_EQ(0, result.status);
}

// The output takes the input's path with the last extension replaced: "game.tar.obj" gives
// "game.tar.mzt". A leading dot starts no extension, so ".hidden" gives ".hidden.mzt". -d changes
// the folder and keeps the file name, and -o gives the whole path. The name inside the header
// follows the input, without folder and extension, even where -o names the output otherwise.
TEST_F(Frontend, OutputNames) {
  struct Case {
    std::string input;
    std::vector<std::string> options;
    std::string output;
    Bytes expected;
  };
  const Case cases[] = {
      {"dir.old/game.obj", {}, "dir.old/game.mzt", mzt_file(0x01, kGameName + Bytes(13, ' '), 0x1200, 0x1234, kCode)},
      {"game.tar.obj",
       {},
       "game.tar.mzt",
       mzt_file(0x01, kGameName + ".\x96\xA1\x9D" + Bytes(9, ' '), 0x1200, 0x1234, kCode)},
      {"game", {}, "game.mzt", mzt_file(0x01, kGameName + Bytes(13, ' '), 0x1200, 0x1234, kCode)},
      {".hidden",
       {},
       ".hidden.mzt",
       mzt_file(0x01, ".\x98\xA6\x9C\x9C\x92\xB0" + Bytes(10, ' '), 0x1200, 0x1234, kCode)},
      {"src/game.obj",
       {"-d", "out/a/b"},
       "out/a/b/game.mzt",
       mzt_file(0x01, kGameName + Bytes(13, ' '), 0x1200, 0x1234, kCode)},
      {"src/game.obj",
       {"-o", "elsewhere.bin"},
       "elsewhere.bin",
       mzt_file(0x01, kGameName + Bytes(13, ' '), 0x1200, 0x1234, kCode)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    start_afresh();
    write(c.input, kObj);
    std::vector<std::string> args = {"convert", "--to", "mzt"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back(native(c.input));
    const CommandResult result = mcconv(args);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ("", result.err);
    EXPECT_EQ("", result.out) << "a clean conversion prints nothing";
    // The whole file is compared, so the header's addresses and the name's padding are checked
    // along with the place of the output.
    EXPECT_EQ(c.expected, read(c.output));
  }
}

// -d DIR is made for the first output: an input that gives none leaves no
// empty folder behind.
TEST_F(Frontend, TheFolderIsMadeForTheFirstOutputOnly) {
  // Each input gives no output, at a different point: unrecognised bytes, a header whose size is
  // 0, and the same header with every record asked for.
  struct Case {
    const char* what;
    Bytes input;
    std::vector<std::string> options;
  };
  const Case cases[] = {
      {"an input refused", random_bytes(300), {}},
      {"a program with an empty block", mzt_declaring(0, "EMPTY" + Bytes(12, '\r'), ""), {}},
      {"every record refused", mzt_declaring(0, "EMPTY" + Bytes(12, '\r'), ""), {"--all-records"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_afresh();
    write("in.mzt", c.input);
    // The folder has two levels, and neither "out" nor "deeper" may be left behind.
    std::vector<std::string> args = {"convert", "--to", "obj", "-d", "out/deeper"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("in.mzt");
    const CommandResult result = mcconv(args);
    EXPECT_EQ(1, result.status);
    EXPECT_NE("", result.err);
    EXPECT_EQ((std::set<std::string>{"in.mzt"}), files()) << "no folder made";
  }

  // A refused input, then one converted: the folder is made for the second.
  start_afresh();
  write("bad.mzt", random_bytes(300));
  write("good.obj", kObj);
  // The refused file comes first and must not stop the run: good.obj is converted after it, and
  // the status is still 1.
  CommandResult result = mcconv({"convert", "--to", "mzt", "-d", "out", "bad.mzt", "good.obj"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("bad.mzt", kNotMachineCodeReason), result.err);
  // "good" as the machine stores it: its lower-case letters in the Sharp code.
  EXPECT_EQ(mzt_file(0x01, "\x97\xB7\xB7\x9C" + Bytes(13, ' '), 0x1200, 0x1234, kCode), read("out/good.mzt"));

  // A folder that cannot be made is said once, and nothing else is tried.
  write("blocker", "a file");
  // "blocker" is a regular file, so no folder can be made under it. The second input, bad.mzt,
  // would add an error line of its own if the run went on to it, which the count of one line below
  // rules out.
  result = mcconv({"convert", "--to", "mzt", "-d", "blocker/out", "good.obj", "bad.mzt"});
  EXPECT_EQ(1, result.status);
  // rfind with position 0 tests for the beginning of the string. The rest of the line is the
  // system's own reason and is left open.
  EXPECT_EQ(0u, result.err.rfind("mcconv: blocker/out: cannot make the folder: ", 0)) << result.err;
  EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
}

TEST_F(Frontend, StandardInputAndOutput) {
  // "-" in: written to standard output; with -o, to the file.
  CommandResult result = mcconv({"convert", "--to", "p6", "-"}, with_binary_output(with_standard_input(kObj)));
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(p6_file(0x01, 0x1200, 0x1234, "      ", kCode), result.out) << "standard input has no name";
  // The option follows the input here: options and inputs may come in any order.
  result = mcconv({"convert", "--to", "obj", "-", "-o", "out.obj"}, with_standard_input(kMzt));
  EXPECT_EQ(0, result.status);
  // The attribute and both addresses of the mzt file reach the obj header line. The name BARYON is
  // lost, as obj has no field for it.
  EXPECT_EQ(obj_file("_SOS 01 1900 1202\n", kCode), read("out.obj"));
  // "-o -" from a file.
  write("game.p6", kP6);
  result = mcconv({"convert", "--to", "bin", "-o", "-", "game.p6"}, with_binary_output());
  // Format bin is the data block alone, with no header before it.
  EXPECT_EQ(kCode, result.out);
  // Standard input has no name to put in a folder.
  result = mcconv({"convert", "--to", "mzt", "-d", "out", "-"}, with_standard_input(kObj));
  // Without a file name there is nothing to call a file in the folder by. It is an error of this
  // input, reported under the name "standard input", and no usage error with a pointer to the
  // help.
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("standard input", "no file name to name an output by: give -o PATH"), result.err);
}

TEST_F(Frontend, NothingIsOverwrittenWithoutForce) {
  write("game.obj", kObj);
  write("game.mzt", "precious");
  CommandResult result = mcconv({"convert", "--to", "mzt", "game.obj"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("game.mzt", "already exists; --force replaces it"), result.err);
  EXPECT_EQ("precious", read("game.mzt"));

  // With --force a failure (here a file-size limit) leaves the old file whole.
  if (!windows_build()) {
    // 4000 bytes of data and the 128-byte mzt header make 4128 bytes, well over the limit of 1024
    // set below, so the write fails partway.
    write("big.obj", obj_file("_SOS 01 1200 1200\n", Bytes(4000, 'x')));
    write("big.mzt", "precious");
    result = mcconv({"convert", "--to", "mzt", "-f", "big.obj"}, with_file_size_limit(1024));
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(error_line("big.mzt", "cannot write: File too large"), result.err);
    // The old file can survive a write that fails partway because the new bytes go to a temporary
    // file first, which takes the old one's place when it is complete. Writing straight into
    // big.mzt would have destroyed "precious" by now.
    EXPECT_EQ("precious", read("big.mzt"));
    EXPECT_EQ((std::set<std::string>{"big.obj", "big.mzt", "game.obj", "game.mzt"}), files()) << "no temporary left";
  }

  result = mcconv({"convert", "--to", "mzt", "--force", "game.obj"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(mzt_file(0x01, kGameName + Bytes(13, ' '), 0x1200, 0x1234, kCode), read("game.mzt"));

  // Onto itself: needs --force, then done in place.
  result = mcconv({"convert", "--to", "obj", "--exec", "1200", "game.obj"});
  // The execution address asked for, 1200h, differs from the 1234h in the file. A rewrite done in
  // spite of the refusal would therefore show in the next check.
  EXPECT_EQ(error_line("game.obj", "is the input; --force rewrites it in place"), result.err);
  EXPECT_EQ(kObj, read("game.obj"));
  result = mcconv({"convert", "--to", "obj", "--exec", "1200", "-f", "game.obj"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(obj_file("_SOS 01 1200 1200\n", kCode), read("game.obj"));

  // A path that is not a regular file is written directly.
  if (!windows_build()) {
    // /dev/null exists, yet no --force is given: the rule against overwriting protects regular
    // files. Putting a new file in its place, as is done for those, would replace the device
    // itself.
    result = mcconv({"convert", "--to", "mzt", "-o", "/dev/null", "game.obj"});
    EXPECT_EQ(0, result.status) << result.err;
  }
}

TEST_F(Frontend, HeaderValuesFromTheCommandLine) {
  struct Case {
    std::vector<std::string> options;
    Bytes expected;
  };
  // Each option changes its own field and leaves the others: --load 3000 keeps EXADR at C003h.
  // Values are hexadecimal with or without 0x, in either case, and FFFF and FF are the largest
  // ones taken; UsageErrors has 10000 and 100 refused. A name longer than the field is cut to 17
  // characters.
  const Case cases[] = {
      {{"--load", "0x3000"}, mzt_file(0x02, "AB" + Bytes(15, ' '), 0x3000, 0xC003, kCode)},
      {{"--exec", "c000", "--attr", "0X5"}, mzt_file(0x05, "AB" + Bytes(15, ' '), 0xC000, 0xC000, kCode)},
      {{"--name", "A LONGER NAME THAN SEVENTEEN"}, mzt_file(0x02, "A LONGER NAME THA", 0xC000, 0xC003, kCode)},
      {{"--load", "FFFF", "--attr", "ff"}, mzt_file(0xFF, "AB" + Bytes(15, ' '), 0xFFFF, 0xC003, kCode)},
  };
  for (const Case& c : cases) {
    // The trace reads the first two options, so each case needs at least two.
    SCOPED_TRACE(c.options[0] + " " + c.options[1]);
    start_afresh();
    write("game.p6", kP6);
    std::vector<std::string> args = {"convert", "--to", "mzt", "game.p6"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CommandResult result = mcconv(args);
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(c.expected, read("game.mzt"));
  }
  // The name is cut to the field of the target.
  start_afresh();
  // "LONGNAME" fits the 17 bytes of an mzt name but not the six of p6, where "LONGNA" is left.
  write("game.obj", kObj);
  EXPECT_EQ(0, mcconv({"convert", "--to", "p6", "--name", "LONGNAME", "game.obj"}).status);
  EXPECT_EQ(p6_file(0x01, 0x1200, 0x1234, "LONGNA", kCode), read("game.p6"));
}

TEST_F(Frontend, FixingOneValueInPlaceKeepsEveryOtherByte) {
  // The name field holds a name with a space and carriage returns, the
  // reserved area a byte that is not zero: only EXADR may change.
  Bytes tape = mzt_file(0x01, "8253 TEST" + Bytes(8, '\r'), 0x1200, 0x1200, kCode);
  // The mzt header is 1 byte of attribute, 17 of name and three 16-bit values, 24 bytes in all,
  // then 104 reserved ones up to offset 127. Offset 100 lies in that reserved part.
  tape[100] = '\x42';
  write("tape.mzt", tape);
  const CommandResult result = mcconv({"convert", "--to", "mzt", "--exec", "1202", "-f", "tape.mzt"});
  EXPECT_EQ(0, result.status) << result.err;
  Bytes expected = tape;
  // EXADR stands at offsets 22 and 23, low byte first. From 1200h to 1202h the low byte alone
  // changes, 00 to 02; offset 23 keeps its 12.
  expected[22] = '\x02';
  EXPECT_TRUE(same_bytes(expected, read("tape.mzt")));
}

TEST_F(Frontend, RawBinariesInAndOut) {
  write("out/GAME.bin", kCode);
  // A raw binary has no header to take values from, so the load address must be given. The others
  // have defaults that the expected file shows: attribute 1, EXADR equal to the load address, and
  // the name from the file name, "GAME".
  CommandResult result = mcconv({"convert", "--from", "bin", "--load", "1200", "--to", "mzt", native("out/GAME.bin")});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(mzt_file(0x01, "GAME" + Bytes(13, ' '), 0x1200, 0x1200, kCode), read("out/GAME.mzt"));
  result = mcconv({"convert", "--from", "bin", "--load", "1200", "--exec", "1203", "--attr", "2", "--to", "obj",
                   native("out/GAME.bin")});
  EXPECT_EQ(obj_file("_SOS 02 1200 1203\n", kCode), read("out/GAME.obj"));
  // Stripping the header gives the raw bytes back.
  result = mcconv({"convert", "--to", "bin", "-o", "back.bin", native("out/GAME.mzt")});
  EXPECT_EQ(kCode, read("back.bin"));

  // The missing --load is found in the command line itself, so the message names no file and the
  // pointer to convert's help follows it.
  result = mcconv({"convert", "--from", "bin", "--to", "mzt", native("out/GAME.bin")});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(std::string("mcconv: --from bin needs --load ADDR\n") + try_help("convert"), result.err);
  write("empty.bin", "");
  // 0 is a valid load address. It must not count as a missing --load, so the complaint here is
  // about the empty file.
  result = mcconv({"convert", "--from", "bin", "--load", "0", "--to", "mzt", "empty.bin"});
  EXPECT_EQ(error_line("empty.bin", "empty data block"), result.err);
  // The headers keep the size in 16 bits, so 65,535 bytes is the most a data block can have, and
  // this file is one byte over.
  write("huge.bin", Bytes(65536, 'x'));
  result = mcconv({"convert", "--from", "bin", "--load", "0", "--to", "mzt", "huge.bin"});
  EXPECT_EQ(error_line("huge.bin", "data block of 65,536 bytes or more"), result.err);
}

TEST_F(Frontend, ExitStatusTellsErrorsFromWarnings) {
  write("game.obj", kObj);
  // The header declares 10h = 16 bytes and three are there, so 13 are missing. convert still
  // writes a full block of 16, the last 13 as zeros, and says so with status 2.
  write("short.p6", p6_declaring(0x10, "SHORT ", "abc"));
  write("notes.txt", "notes");
  CommandResult result = mcconv({"convert", "--to", "mzt", "short.p6"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(error_line("short.p6", "warning: short data block: 3 of 16 bytes present, the missing 13 written as zeros"),
            result.err);
  EXPECT_EQ(mzt_file(0x01, "SHORT" + Bytes(12, ' '), 0x1200, 0x1200, "abc" + Bytes(13, '\0')), read("short.mzt"));
  // An error in one file: the others are still converted, the status is 1.
  result = mcconv({"convert", "--to", "p6", "-v", "notes.txt", "game.obj"});
  EXPECT_EQ(1, result.status);
  // The line that -v adds goes to standard error too, after the error of the first file: messages
  // keep the order of the inputs, and standard output stays free for data.
  EXPECT_EQ(error_line("notes.txt", "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR") +
                "mcconv: game.obj -> game.p6: p6 ATTR:01h DTADR:1200h EXADR:1234h SIZE:0008h\n",
            result.err);
  EXPECT_TRUE(exists("game.p6"));
}

TEST_F(Frontend, UsageErrors) {
  write("a.obj", kObj);
  write("b.obj", kObj);
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // Each message is exact, without the pointer to the help that the loop adds. "-xyz" is read as a
  // bundle of short options, so the complaint names the first unknown letter, -x.
  const Case cases[] = {
      {{"frob"}, "mcconv: unknown command 'frob'\n"},
      {{"--frob"}, "mcconv: unknown option '--frob'\n"},
      {{"convert", "--frob", "a.obj"}, "mcconv: unknown option '--frob'\n"},
      {{"convert", "a.obj"}, "mcconv: convert needs --to FORMAT\n"},
      {{"convert", "--to", "tap", "a.obj"},
       "mcconv: unknown format 'tap': use obj, p6, wav, lep, l16, l50, hex, mzt, bin or basic (read only)\n"},
      {{"convert", "--to"}, "mcconv: option '--to' needs a value\n"},
      {{"convert", "--to", "mzt", "-o", "x.mzt", "a.obj", "b.obj"},
       "mcconv: -o names one output: give one FILE, or use -d DIR\n"},
      {{"convert", "--to", "mzt", "-o", "x.mzt", "-d", "out", "a.obj"}, "mcconv: -o and -d cannot be used together\n"},
      {{"convert", "--to", "mzt", "--load", "10000", "a.obj"},
       "mcconv: --load 10000: not a hexadecimal address from 0 to FFFF\n"},
      {{"convert", "--to", "mzt", "--exec", "0x", "a.obj"},
       "mcconv: --exec 0x: not a hexadecimal address from 0 to FFFF\n"},
      {{"convert", "--to", "mzt", "--attr", "100", "a.obj"},
       "mcconv: --attr 100: not a hexadecimal byte from 0 to FF\n"},
      {{"info", "--from", "bin", "a.obj"}, "mcconv: info shows headers, and a raw binary has none\n"},
      {{"info", "-o", "x", "a.obj"}, "mcconv: info takes no -o\n"},
      {{"info", "--to", "mzt", "a.obj"}, "mcconv: info takes no --to\n"},
      {{"convert", "--to", "mzt", "--json", "a.obj"}, "mcconv: convert takes no --json\n"},
      {{"convert", "-xyz", "a.obj"}, "mcconv: unknown option '-x'\n"},
      {{"help", "frob"}, "mcconv: unknown command 'frob'\n"},
      {{"list", "--to", "mzt", "a.obj"}, "mcconv: list takes no --to\n"},  // the pointer to list's own help
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + (c.args.size() > 1 ? " " + c.args[1] : ""));
    const CommandResult result = mcconv(c.args);
    EXPECT_EQ(1, result.status);
    // try_help picks the pointer by the first argument: info, convert, join and list have a help
    // of their own, while "frob", "--frob" and "help" get the general one.
    EXPECT_EQ(c.message + try_help(c.args[0]), result.err);
    EXPECT_EQ("", result.out);
  }
  // One check after all the cases is enough: an output such as x.mzt or a.mzt from any of them
  // would still be here.
  EXPECT_EQ((std::set<std::string>{"a.obj", "b.obj"}), files());

  // Without arguments the usage text is an error message: standard error and status 1. Asked for
  // with --help, the same text goes to standard output with status 0, as the next test checks.
  const CommandResult bare = mcconv({});
  EXPECT_EQ(1, bare.status);
  EXPECT_EQ(0u, bare.err.find("Usage: mcconv COMMAND")) << "usage on standard error";
  EXPECT_EQ("", bare.out);
}

TEST_F(Frontend, HelpAndVersion) {
  struct Case {
    std::vector<std::string> args;
    std::string starts;
  };
  // The beginning of the text tells which help was printed. For --version the number after "mcconv
  // " is left open, so a new version needs no change here.
  const Case cases[] = {
      {{"--help"}, "Usage: mcconv COMMAND"},
      {{"-h"}, "Usage: mcconv COMMAND"},
      {{"help"}, "Usage: mcconv COMMAND"},
      {{"help", "convert"}, "Usage: mcconv convert"},
      {{"convert", "--help"}, "Usage: mcconv convert"},
      {{"info", "-h"}, "Usage: mcconv info"},
      {{"join", "--help"}, "Usage: mcconv join"},
      {{"list", "--help"}, "Usage: mcconv list"},
      {{"help", "list"}, "Usage: mcconv list"},
      {{"help", "--help"}, "Usage: mcconv COMMAND"},  // help's own help is the general one
      {{"help", "-h"}, "Usage: mcconv COMMAND"},
      {{"--version"}, "mcconv "},
  };
  for (const Case& c : cases) {
    const CommandResult result = mcconv(c.args);
    EXPECT_EQ(0, result.status) << c.args[0];
    EXPECT_EQ(0u, result.out.find(c.starts)) << c.args[0];
    EXPECT_EQ("", result.err);
  }
}

TEST_F(Frontend, OnlyItsOwnNameStartsTheFrontEnd) {
  // Under any other name the six commands' rules hold: no marker, no format.
  write("game.obj", kObj);
  // Under this name "info" is no command but the first input file, and no such file exists. The
  // message goes to standard output and has no "mcconv: " before it, unlike the front end's own
  // errors.
  const CommandResult result = run_as("mcconv-old", {"info", "game.obj"});
  EXPECT_EQ("cannot open input file: info\n", result.out);
  EXPECT_EQ(1, result.status);
}

TEST_F(Frontend, StandardOutputThatCannotBeWrittenIsAnError) {
  if (windows_build()) GTEST_SKIP() << "the standard output of a Wine process is Wine's";
  write("game.obj", kObj);
  CommandResult result = mcconv({"info", "game.obj"}, with_standard_output(StandardOutput::full_disk));
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("standard output", "cannot write: No space left on device"), result.err);
  // Writing to a pipe without a reader raises SIGPIPE, whose default action ends a process without
  // a word. Status 1 and the message show that the front end gets the failed write as an error
  // instead.
  result = mcconv({"convert", "--to", "mzt", "-o", "-", "game.obj"}, with_standard_output(StandardOutput::broken_pipe));
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("standard output", "cannot write: Broken pipe"), result.err);
}

}  // namespace

namespace {

// What a user runs into on the command line, each refused with status 1,
// a message, and nothing written.
TEST_F(Frontend, StrictCommandLine) {
  write("a.obj", kObj);
  write("a.p6", kP6);
  write("game.bin", Bytes(200, '\x3E'));
  struct Case {
    std::vector<std::string> args;
    std::string err;
    // Compared with the whole content of the folder, so a case that writes an unexpected file
    // fails even if its message is right.
    std::set<std::string> files;  // the folder afterwards
  };
  const std::set<std::string> inputs = {"a.obj", "a.p6", "game.bin"};
  // "--a" is the beginning of both --attr and --all-records, so a shortened option that fits more
  // than one is refused rather than guessed. In the case with two inputs, a.obj and a.p6 both lead
  // to a.mzt. --force allows replacing a file from before the run, not one the same run has just
  // written.
  const Case cases[] = {
      {{"convert", "--to", "mzt", "-xyz", "a.obj"}, "mcconv: unknown option '-x'\n" + try_help("convert"), inputs},
      {{"convert", "--to", "mzt", "--a", "1", "a.obj"},
       "mcconv: option '--a' is ambiguous; possibilities: '--attr' '--all-records'\n" + try_help("convert"),
       inputs},
      {{"join", "--to", "mzt", "-o", "x.mzt", "-d", "out", "a.obj"},
       "mcconv: join takes no -d\n" + try_help("join"),
       inputs},
      // A raw binary that was not said to be one.
      {{"convert", "--to", "mzt", "game.bin"},
       error_line("game.bin", "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR"),
       inputs},
      // Two inputs whose outputs would be one file: the second is refused,
      // even with --force, and the first's output stays.
      {{"convert", "--to", "mzt", "--force", "a.obj", "a.p6"},
       error_line("a.p6", "its output a.mzt was written in this run from another input; not replaced"),
       {"a.obj", "a.p6", "game.bin", "a.mzt"}},
      // A rewrite in place needs --force, and says why.
      {{"convert", "--to", "obj", "--exec", "1200", "a.obj"},
       error_line("a.obj", "is the input; --force rewrites it in place"),
       inputs},
  };
  for (const Case& c : cases) {
    // The fourth argument tells the cases apart in a failure message, so each case needs at least
    // four.
    SCOPED_TRACE(c.args[3]);
    start_afresh();
    // The inputs are made again for each case. The one with two inputs leaves a.mzt behind, which
    // the case after it does not expect in the folder.
    write("a.obj", kObj);
    write("a.p6", kP6);
    write("game.bin", Bytes(200, '\x3E'));
    const CommandResult result = mcconv(c.args);
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(c.err, result.err);
    EXPECT_EQ(c.files, files());
  }
}

TEST_F(Frontend, AddressesInTheFormsPeopleWrite) {
  write("a.obj", kObj);
  for (const char* form : {"1300", "0x1300", "0X1300", "$1300", "1300h", "1300H"}) {
    SCOPED_TRACE(form);
    // -f is needed from the second form on, because a.mzt is there from the form before.
    ASSERT_EQ(0, mcconv({"convert", "--to", "mzt", "-f", "--load", form, "a.obj"}).status);
    // DTADR stands at offsets 20 and 21, low byte first, so 1300h is the bytes 00 13. The length 2
    // keeps the leading zero from ending the literal.
    EXPECT_EQ(Bytes("\x00\x13", 2), read("a.mzt").substr(20, 2));
  }
  // What is refused: a marker without digits, a character that is no hexadecimal digit, two
  // prefixes at once, a doubled suffix, and 10000h, one more than 16 bits can hold. a.mzt exists
  // by now and -f is given, so the value is the one thing left to complain about.
  for (const char* form : {"h", "$", "0x", "13g0", "$0x1300", "1300hh", "10000h"}) {
    SCOPED_TRACE(form);
    const CommandResult result = mcconv({"convert", "--to", "mzt", "-f", "--load", form, "a.obj"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(
        "mcconv: --load " + std::string(form) + ": not a hexadecimal address from 0 to FFFF\n" + try_help("convert"),
        result.err);
  }
}

TEST_F(Frontend, StandardInputWithoutAFileAndTheWordsForTheStreams) {
  // No FILE, and standard input is not a terminal: it is the input.
  CommandResult result = mcconv({"info"}, with_standard_input(kObj));
  EXPECT_EQ(0, result.status);
  EXPECT_EQ("standard input: obj ATTR:01h DTADR:1200h EXADR:1234h SIZE:0008h\n", result.out);
  // Two settings are needed in one run, input from a string and output taken as bytes, so the
  // second is set on the options the first returns.
  RunOptions binary = with_standard_input(kObj);
  binary.binary_output = true;
  // With neither a FILE nor -o, the input is standard input and the result goes to standard
  // output, as it does for "-".
  result = mcconv({"convert", "--to", "bin"}, binary);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(kCode, result.out);
  result = mcconv({"info"}, with_standard_input("notes"));
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(
      error_line("standard input", "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR"),
      result.err);
}

}  // namespace

namespace {

// Ctrl-C while join waits on a pipe: the run stops at once, by the signal,
// with nothing written and nothing said of the input (it used to wait for
// the input's end, then call it "not an obj, p6, mzt, hex or wav file").
TEST_F(Frontend, AnInterruptStopsAJoinWaitingOnAPipe) {
  if (windows_build()) GTEST_SKIP() << "POSIX signals and a shell's pipe";
  // The sleep holds the pipe open for three seconds without writing a byte, so join is still
  // waiting when timeout sends SIGINT after half a second. --preserve-status makes timeout pass on
  // the status of join instead of its own 124. The time is taken inside the subshell, around join
  // alone, in nanoseconds divided by 1,000,000; the pipeline as a whole may last until the sleep
  // ends.
  const std::string command = "cd '" + dir_.string() + "' && sleep 3 | (start=$(date +%s%N); " +
                              "timeout --preserve-status -s INT 0.5 '" + command_path(CONVERTER_EXECUTABLE) +
                              "' join --to mzt -o j.mzt - 2>err.txt; " +
                              "echo $? $(( ($(date +%s%N) - start) / 1000000 )) > status.txt)";
  ASSERT_EQ(0, std::system(command.c_str()));
  const Bytes said = read("status.txt");
  int status = 0, ms = 0;
  // Both numbers must be there. If the shell wrote anything else, the text itself is shown instead
  // of a wrong status or time.
  ASSERT_EQ(2, std::sscanf(said.c_str(), "%d %d", &status, &ms)) << said;
  // A shell reports death by a signal as 128 plus its number, 130 for SIGINT. A run that caught
  // the signal and left with an ordinary error would give 1.
  EXPECT_EQ(128 + SIGINT, status) << "ended by the interrupt";
  // The interrupt comes at about 500 ms and the input ends at about 3000 ms. 2000 leaves room for
  // a slow machine and still tells the two apart.
  EXPECT_LT(ms, 2000) << "at once, not when the input ends";
  EXPECT_EQ("", read("err.txt"));
  // Both files are made by the shell's own redirections. Neither j.mzt nor anything temporary may
  // stand beside them.
  EXPECT_EQ((std::set<std::string>{"err.txt", "status.txt"}), files()) << "no image, no temporary file";
}

}  // namespace

namespace {

TEST_F(Frontend, FilesThatAreNoneOfTheFormatsAreNamedForWhatTheyAre) {
  // What follows the first eight bytes, a four-byte mark and a four-byte size, in a WAV file. The
  // three large or big-endian variants share it and differ in those eight bytes.
  const Bytes wave_body = Bytes("WAVEfmt ", 8) + Bytes(40, '\0');
  // The message names the kind of file and what to do about it. The mark alone is not enough for a
  // WAV variant: "RF64 is a format" begins with RF64, but has no WAVE at offset 8 and gets the
  // general refusal. An MP3 file is known by either of two beginnings, a sound frame (FF FB) or an
  // ID3 tag.
  const struct {
    const char* file;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"empty.mzt", "", "empty file"},
      {"long.wav", "RF64" + Bytes(4, '\xFF') + wave_body,
       "RF64 WAV (64-bit sizes): not supported; save the recording as a plain WAV"},
      {"bw.wav", "BW64" + Bytes(4, '\xFF') + wave_body,
       "RF64 WAV (64-bit sizes): not supported; save the recording as a plain WAV"},
      {"big.wav", "RIFX" + Bytes("\x00\x00\x00\x30", 4) + wave_body,
       "RIFX WAV (big-endian): not supported; save the recording as a plain WAV"},
      {"rf64.txt", "RF64 is a format",
       "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR"},
      {"tape.mp3", Bytes("\xFF\xFB\x50\xC4", 4) + Bytes(200, '\0'),
       "an MP3 file, a compressed sound: decode it to a WAV file first (lame --decode FILE out.wav)"},
      {"tagged.mp3", "ID3\x03" + Bytes(200, '\0'),
       "an MP3 file, a compressed sound: decode it to a WAV file first (lame --decode FILE out.wav)"},
      {"tape.ogg", "OggS" + Bytes(200, '\0'),
       "an Ogg file, a compressed sound: decode it to a WAV file first (sox FILE out.wav)"},
      {"tape.flac", "fLaC" + Bytes(200, '\0'),
       "a FLAC file, a compressed sound: decode it to a WAV file first (sox FILE out.wav)"},
  };
  for (const auto& c : cases) {
    start_afresh();
    write(c.file, c.bytes);
    CommandResult result = mcconv({"info", c.file});
    EXPECT_EQ(1, result.status) << c.file;
    EXPECT_EQ(error_line(c.file, c.reason), result.err);
    // convert must give the same reason as info, and give it before out.mzt is made.
    result = mcconv({"convert", "--to", "mzt", "-o", "out.mzt", c.file});
    EXPECT_EQ(error_line(c.file, c.reason), result.err);
    EXPECT_FALSE(exists("out.mzt")) << c.file;
  }
}

}  // namespace

namespace {

TEST_F(Frontend, ARawZ80ProgramIsNotTakenForAnMztFile) {
  // LD BC,1200h; LD HL,... : its first byte is a file mode, the rest no header.
  Bytes code = Bytes("\x01\x00\x12\x21\x00\x13\x11\x00\x14\xED\xB0\xC9", 12);
  while (code.size() < 300) code += Bytes("\x3E\x05\xD3\xFE\x10\xFC\x0E\x02\xCD\x05\x00", 11);
  // The loop above stops at 12 + 27 * 11 = 309 bytes, enough for a whole 128-byte mzt header. Read
  // as one, offsets 18 and 19 hold 0E 02, a size of 526 bytes, while 181 follow the header.
  write("loader.bin", code);
  CommandResult result = mcconv({"info", "loader.bin"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("loader.bin", "not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR"),
            result.err);
  // 500 random files of 300 bytes whose first byte is a file mode: none is
  // guessed to be an mzt file.
  std::mt19937 random(2026);
  std::vector<std::string> args = {"info", "--json"};
  for (int i = 0; i < 500; ++i) {
    Bytes bytes(300, '\0');
    // The generator's output is fixed by the C++ standard for a given seed, so the same 500 files
    // are made everywhere. A distribution from <random> would not promise that, hence the plain
    // mask for the low byte.
    for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
    // The first bytes run through 1 to 5 in turn, 100 files each. A random first byte would rule
    // out most files by the attribute alone and leave the other checks of the header untested.
    bytes[0] = static_cast<char>(1 + i % 5);
    const std::string name = "r" + std::to_string(i) + ".bin";
    write(name, bytes);
    args.push_back(name);
  }
  result = mcconv(args);
  EXPECT_EQ(1, result.status);
  const std::size_t taken = result.out.find("\"format\":\"mzt\"");
  // On a failure the line of the file wrongly taken is shown: rfind goes back to the newline
  // before the match. If there is none, npos + 1 is 0, the start of the output.
  EXPECT_EQ(std::string::npos, taken) << result.out.substr(result.out.rfind('\n', taken) + 1, 400);
  // Each refused file has its own JSON line, so 500 lines show that no file was skipped.
  EXPECT_EQ(500, std::count(result.out.begin(), result.out.end(), '\n'));
}

}  // namespace

namespace {

TEST_F(Frontend, BytesAfterTheDataBlockAreNotLeftOutSilently) {
  const Bytes record = mzt_declaring(8, "GAME" + Bytes(13, ' '), kCode);  // 136 bytes
  const struct {
    const char* what;
    Bytes trailing;
    bool verbose;
    int status;
    std::string err;
  } cases[] = {
      {"47 bytes", Bytes(47, '\x1A'), false, 2,
       error_line("game.mzt", "warning: 47 bytes after the data block left out")},
      {"a pad to 256 bytes", Bytes(120, '\x1A'), false, 0, ""},
      {"a pad, told with -v", Bytes(120, '\0'), true, 0,
       "mcconv: game.mzt -> game.p6: p6 ATTR:01h DTADR:1200h EXADR:1200h SIZE:0008h\n"},
      {"more than a pad", Bytes(248, '\x1A'), false, 2,
       error_line("game.mzt", "warning: 248 bytes after the data block left out")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    start_afresh();
    write("game.mzt", record + c.trailing);
    std::vector<std::string> args = {"convert", "--to", "p6", "game.mzt"};
    if (c.verbose) args.push_back("-v");
    const CommandResult result = mcconv(args);
    EXPECT_EQ(c.status, result.status);
    std::string err = c.err;
    // -v mentions the pad after the conversion line, and the status stays 0: it is a remark and
    // not a warning.
    if (c.verbose)
      err += error_line("game.mzt", "120 bytes after the data block left out: a pad to a multiple of 128 bytes");
    EXPECT_EQ(err, result.err);
    // The p6 header takes 16 bytes and the program 8, so none of the trailing bytes has been
    // carried over.
    EXPECT_EQ(16u + 8u, read("game.p6").size());
  }
}

}  // namespace

// "TestHalt" as an MZ stores it: the lower-case letters at their codes in
// the machine's character set, the field ended by carriage returns.
const Bytes kSharpTestHalt = "T\x92\xA4\x96H\xA1\xB8\x96";
// The explicit length is needed because the second byte is zero and would end the literal.
const Bytes kHaltCode("\xC3\x00\x12\x76", 4);  // JP 1200h; HALT

// One program goes from mzt to p6, back to mzt and into a recording. At each step the name must be
// readable text in what is shown and the target's own codes in what is stored.
TEST_F(Frontend, ANameInTheMachinesLettersIsShownAsTheMachineShowsIt) {
  write("halt.mzt", mzt_file(0x01, kSharpTestHalt + Bytes(9, '\r'), 0x1200, 0x1200, kHaltCode));
  CommandResult result = mcconv({"info", "halt.mzt"});
  EXPECT_EQ("halt.mzt: mzt ATTR:01h DTADR:1200h EXADR:1200h SIZE:0004h name \"TestHalt\"\n", result.out);
  result = mcconv({"info", "--json", "halt.mzt"});
  // name is the readable text and name_hex the stored bytes: 54 and 48 are T and H as in ASCII,
  // while 92 A4 96 are "est" in the machine's codes. The carriage returns that fill the field are
  // in neither.
  EXPECT_NE(std::string::npos, result.out.find(",\"name\":\"TestHalt\",\"name_hex\":\"5492A49648A1B896\","))
      << result.out;
  result = mcconv({"list", "halt.mzt"});
  EXPECT_EQ(0u, result.out.find("; TestHalt: 4 bytes loaded at 1200h, execution at 1200h\n")) << result.out;
  // Into p6, a PC-6001 format: its name is ASCII, cut to 6.
  result = mcconv({"convert", "--to", "p6", "halt.mzt"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(p6_file(0x01, 0x1200, 0x1200, "TestHa", kHaltCode), read("halt.p6"));
  EXPECT_EQ("halt.p6: p6 ATTR:01h DTADR:1200h EXADR:1200h SIZE:0004h name \"TestHa\"\n",
            mcconv({"info", "halt.p6"}).out);
  // And back: the letters are the machine's again.
  result = mcconv({"convert", "--to", "mzt", "-o", "back.mzt", "halt.p6"});
  EXPECT_EQ(0, result.status) << result.err;
  // What the p6 name cut off does not come back: six characters are left, and the rest of the
  // field is now spaces where halt.mzt had carriage returns.
  EXPECT_EQ(mzt_file(0x01, kSharpTestHalt.substr(0, 6) + Bytes(11, ' '), 0x1200, 0x1200, kHaltCode), read("back.mzt"));
  // A typed name is stored in the machine's letters; in a recording too.
  result = mcconv({"convert", "--to", "mzt", "--name", "TestHalt", "-o", "typed.mzt", "halt.p6"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(mzt_file(0x01, kSharpTestHalt + Bytes(9, ' '), 0x1200, 0x1200, kHaltCode), read("typed.mzt"));
  // Everything below reads halt.wav, so a failure here has to end the test.
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "halt.mzt"}).status);
  result = mcconv({"info", "--plot", "halt.svg", "halt.wav"});
  EXPECT_NE(std::string::npos, result.out.find("wav ATTR:01h DTADR:1200h EXADR:1200h SIZE:0004h name \"TestHalt\""))
      << result.out;
  EXPECT_NE(std::string::npos, read("halt.svg").find("<title>program 1 TestHalt</title>"));
}

bool is_ascii(const std::string& text) {
  // unsigned char matters: where plain char is signed, the bytes from 80 up are negative and the
  // comparison would not find them. An empty text counts as ASCII.
  for (const unsigned char c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

TEST_F(Frontend, ANameByteWithoutACharacterComesBackThroughItsEscape) {
  struct Case {
    const char* format;
    Bytes stored;  // the name field's characters
    const char* text;
  };
  // The literals are split after \x7B because a hexadecimal escape takes in as many digits as
  // follow, and the "B" would become part of it. In the first case 7B and C5 have no text of their
  // own and are escaped, while 92 is the letter "e".
  const Case cases[] = {
      {"mzt",
       "A\x7B"
       "B\xC5\x92",
       "A{7B}B{C5}e"},                                          // braces are graphic characters there
      {"mzt", "\x5E\x5F\xFB", "\xE2\x86\x91\xE2\x86\x90{FB}"},  // the 1963 arrows; the pound sign only in a listing
      {"p6", "x{\x80}", "x{7B}{80}{7D}"},                       // in ASCII the braces are escaped too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    start_afresh();
    const bool mzt = std::string(c.format) == "mzt";
    const std::size_t width = mzt ? 17 : 6;
    // The stored characters must fit the field. If they were longer than width, the unsigned
    // subtraction would wrap to a huge count.
    const Bytes field = c.stored + Bytes(width - c.stored.size(), ' ');
    write("halt.obj", obj_file("_SOS 01 1200 1200\n", kHaltCode));
    write("in",
          mzt ? mzt_file(0x01, field, 0x1200, 0x1200, kHaltCode) : p6_file(0x01, 0x1200, 0x1200, field, kHaltCode));
    const std::string shown = std::string(" name \"") + c.text + "\"\n";
    CommandResult result = mcconv({"info", "in"});
    // Guards the substr below, whose start would wrap around if the output were shorter than the
    // text looked for.
    ASSERT_GE(result.out.size(), shown.size());
    EXPECT_EQ(shown, result.out.substr(result.out.size() - shown.size()));
    EXPECT_NE(std::string::npos,
              mcconv({"info", "--json", "in"}).out.find(",\"name\":\"" + std::string(c.text) + "\","));
    // The text typed back as --name gives the bytes again. (A Windows
    // program gets its arguments in the system's ANSI code page, where
    // the arrows are not.)
    if (windows_build() && !is_ascii(c.text)) continue;
    // halt.obj has the same attribute, addresses and code as "in". The two files can then differ
    // in the name field alone, so comparing them whole tests exactly the way back from text to
    // bytes.
    result = mcconv({"convert", "--to", c.format, "--name", c.text, "-o", "out", "halt.obj"});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_EQ(read("in"), read("out"));
  }
}

TEST_F(Frontend, ANameWithACharacterTheTargetLacksIsRefused) {
  struct Case {
    const char* format;
    const char* name;
    // The character as the message quotes it. For the accented letter these are both of its UTF-8
    // bytes, so the user sees a letter and not half of one.
    const char* lacking;
  };
  const Case cases[] = {
      {"mzt", "Caf\xC3\xA9", "\xC3\xA9"},  // no accents on the machine
      {"mzt", "A~B", "~"},                 // 7E is a graphic character there
      {"p6", "Caf\xC3\xA9", "\xC3\xA9"},   // ASCII
      {"mzt", "A{5}", "{"},                // an escape is two hex digits
  };
  write("halt.obj", obj_file("_SOS 01 1200 1200\n", kHaltCode));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A Windows program gets its arguments in the ANSI code page: an
    // accent there is not the UTF-8 typed here.
    if (windows_build() && !is_ascii(c.name)) continue;
    const CommandResult result = mcconv({"convert", "--to", c.format, "--name", c.name, "-o", "out", "halt.obj"});
    EXPECT_EQ(1, result.status);
    // The article depends on the format, "an mzt name" but "a p6 name", hence the "n" added for an
    // "m". The bad name is an error of the command line, so the message speaks of --name, names no
    // file, and the pointer to convert's help follows.
    EXPECT_EQ(std::string("mcconv: --name: '") + c.lacking + "' is not a character of a" +
                  (c.format[0] == 'm' ? "n " : " ") + c.format + " name: write the byte as {XX}\n" +
                  try_help("convert"),
              result.err);
    EXPECT_FALSE(exists("out"));
  }
}

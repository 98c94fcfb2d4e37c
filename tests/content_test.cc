// mcconv list: BASIC listings, disassemblies and hex dumps, on fixtures
// written here and on the real machine-code files, read against z80dasm.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "frontend_fixture.h"

namespace {

// An empty variable counts as not set, and the folder given by the build is used.
fs::path real_files() {
  const char* override_dir = std::getenv("CONVERTER_REALFILES_DIR");
  return override_dir != nullptr && *override_dir != '\0' ? override_dir : CONVERTER_REALFILES_DIR;
}

// An mzt file of attribute `attr` loaded at `load`.
Bytes mzt_of(unsigned attr, unsigned load, const Bytes& data) {
  // The header is 128 bytes: attribute (1), name filled up with carriage returns (17), size, load
  // and execution address (2 each, low byte first), then 104 zeros. The execution address is thus
  // at offset 22, where a test can replace it.
  return static_cast<char>(attr) + Bytes("PROGRAM\r\r\r\r\r\r\r\r\r\r", 17) + le16(static_cast<unsigned>(data.size())) +
         le16(load) + le16(0) + Bytes(104, '\0') + data;
}

// "740 GOTO 10" and "750 PRINT "Hi"" as S-BASIC stores them.
const Bytes kSBasic(
    "\x0A\x00\xE4\x02\x80\x20\x0B\x0A\x00\x00"
    "\x0B\x00\xEE\x02\x8F\x20\x22\x48\xA6\x22\x00\x00\x00",
    23);

TEST_F(Frontend, ListShowsABasicProgramAsTheMachineLists) {
  write("game.mzt", mzt_of(0x05, 0x6BCF, kSBasic));
  CommandResult result = mcconv({"list", "game.mzt"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ("740 GOTO 10\n750 PRINT \"Hi\"\n", result.out);
  // In JSON each BASIC line is an object of its own, with the line number apart from the text and
  // the quotes escaped.
  result = mcconv({"list", "--json", "game.mzt"});
  EXPECT_EQ(
      "{\"file\":\"game.mzt\",\"record\":1,\"line\":740,\"text\":\"GOTO 10\"}\n"
      "{\"file\":\"game.mzt\",\"record\":1,\"line\":750,\"text\":\"PRINT \\\"Hi\\\"\"}\n",
      result.out);
  result = mcconv({"info", "--json", "game.mzt"});
  EXPECT_NE(std::string::npos, result.out.find(",\"content\":\"basic\",\"dialect\":\"MZ-700 S-BASIC 1Z-013B\"}"))
      << result.out;
}

TEST_F(Frontend, ListOfABrokenBasicProgramGivesWhatItCanAndSaysWhere) {
  Bytes broken = kSBasic;
  broken[10] = 0x40;  // the second line's length reaches past the program
  write("broken.mzt", mzt_of(0x05, 0x6BCF, broken));
  CommandResult result = mcconv({"list", "broken.mzt"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ("740 GOTO 10\n", result.out);
  EXPECT_EQ(error_line("broken.mzt",
                       "warning: the listing stops at byte 000A of the program, after line 740: a "
                       "line's length does not lead to the next line"),
            result.err);
  write("cut.mzt", mzt_of(0x05, 0x6BCF, kSBasic.substr(0, 10)));
  result = mcconv({"list", "cut.mzt"});
  EXPECT_EQ(2, result.status);
  EXPECT_NE(std::string::npos, result.err.find("without its end mark (00 00)")) << result.err;
  // A file that ends before its block does: listed with the zeros it lacks,
  // and said so, as info and convert say it.
  for (const char* how : {"", "--hex"}) {
    SCOPED_TRACE(how);
    const Bytes whole = mzt_of(0x01, 0x1200, Bytes(40, '\x00'));
    write("short.mzt", whole.substr(0, 128 + 12));
    std::vector<std::string> args = {"list"};
    if (*how != '\0') args.push_back(how);
    args.push_back("short.mzt");
    result = mcconv(args);
    EXPECT_EQ(2, result.status);
    EXPECT_EQ(
        error_line("short.mzt", "warning: short data block: 12 of 40 bytes present, the missing 28 listed as zeros"),
        result.err);
  }
}

TEST_F(Frontend, ListShowsAHexDumpWithTheMachinesCharacters) {
  // 17 bytes, one more than a row holds, so that the second row shows how a short one is padded.
  // A1 and 9A are the machine's a and b, and 5E is its up arrow; 7B, a brace in ASCII, comes out
  // as a dot.
  const Bytes data(
      "\x3E\x41\xCD\x12\x00\xC9"
      "ABC"
      "\xA1\x9A\x5E\x00\x7B\x20\x31\x32",
      17);
  write("p.mzt", mzt_of(0x01, 0x1200, data));
  CommandResult result = mcconv({"list", "--hex", "p.mzt"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(
      "1200  3E 41 CD 12 00 C9 41 42  43 A1 9A 5E 00 7B 20 31  >A....ABCab\xE2\x86\x91.. 1\n"
      "1210  32                                                2\n",
      result.out);
  // An MZ-700 BASIC program's bytes with the MZ-700's characters: FB is its pound sign.
  write("s.mzt", mzt_of(0x05, 0x6BCF, Bytes("\x07\x00\x0A\x00\x97\xFB\x00\x00\x00", 9)));
  result = mcconv({"list", "--hex", "s.mzt"});
  EXPECT_EQ("6BCF  07 00 0A 00 97 FB 00 00  00                       ....g\xC2\xA3...\n",
            result.out);  // 97 is a lower-case g
  // A BASIC record of a dialect not known here (the MZ-2000's loads at 0000): a hex dump, said.
  write("b.mzt", mzt_of(0x02, 0x0000, Bytes("\x06\x00\x0A\x00\x80\x82\x00\x00", 8)));
  result = mcconv({"list", "b.mzt"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(0u, result.out.find("0000  06 00 0A 00 80 82 00 00")) << result.out;
  EXPECT_EQ(error_line("b.mzt",
                       "warning: a BASIC program of a dialect this tool does not know (loaded at 0000): "
                       "shown as a hex dump"),
            result.err);
}

TEST_F(Frontend, ListDisassemblesMachineCodeAndMarksItsStart) {
  // The jump at 1203 leads to itself. The last byte, DD, is only a prefix: with nothing after it,
  // it must be listed as data and not read past the end.
  write("p.mzt", mzt_of(0x01, 0x1200, Bytes("\x21\x00\x12\xC3\x03\x12\xDD", 7)));
  // Execution at 0000: outside the bytes, said in the heading.
  CommandResult result = mcconv({"list", "p.mzt"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(
      "; PROGRAM: 7 bytes loaded at 1200h, execution at 0000h (outside the loaded bytes)\n"
      "1200  21 00 12      LD HL,1200h\n"
      "1203  C3 03 12      JP 1203h\n"
      "1206  DD            DB 0DDh\n",
      result.out);
  result = mcconv({"list", "--record", "2", "p.mzt"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("p.mzt", "no record 2 (the image holds 1)"), result.err);
}

TEST_F(Frontend, ABasicListingTokenisesIntoAProgramThatListsTheSame) {
  const std::string text =
      "10 REM *** \xC2\xA3"
      "5 ***\n20 FOR I=1 TO 10:PRINT \"Hi \";I:NEXT I\n30 IF A$=\"{16}\" THEN 10\n"
      "40 POKE $D000,1.5E+20:GOTO 10\n";
  write("game.bas", Bytes(text));
  CommandResult result = mcconv({"convert", "--from", "basic", "--machine", "mz700", "game.bas", "--to", "mzt"});
  ASSERT_EQ(0, result.status) << result.err;
  const Bytes program = read("game.mzt");
  // The name from the file's, in the machine's lower-case letters.
  EXPECT_EQ(Bytes("\x05\x97\xA1\xB3\x92 ", 6), program.substr(0, 6));
  EXPECT_EQ(le16(static_cast<unsigned>(program.size() - 128)) + le16(0x6BCF) + le16(0x0000), program.substr(18, 6));
  result = mcconv({"list", "game.mzt"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ(text, result.out);
  // The MZ-80K's BASIC has no pound sign; nothing is written.
  result = mcconv({"convert", "--from", "basic", "--machine", "mz80k", "game.bas", "--to", "mzt", "-o", "k.mzt"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("game.bas",
                       "line 1: '\xC2\xA3' is not a character of the machine: the European MZ-700's "
                       "set alone has it, as {FB}"),
            result.err);
  EXPECT_FALSE(exists("k.mzt"));
  result = mcconv({"convert", "--from", "basic", "game.bas", "--to", "mzt"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(0u, result.err.find("mcconv: --from basic needs the machine whose BASIC it is")) << result.err;
  result = mcconv({"convert", "--from", "basic", "--machine", "mz80b", "game.bas", "--to", "mzt"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(0u, result.err.find("mcconv: --from basic: mcconv knows no BASIC of the mz80b: --machine mz80k, mz80a or "
                                "mz700\nTry 'mcconv convert --help'"))
      << result.err;
  result = mcconv({"list", "--from", "basic", "game.bas"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(0u, result.err.find("mcconv: list reads records; a BASIC listing becomes one with")) << result.err;
  result = mcconv({"convert", "--to", "basic", "game.mzt"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(0u, result.err.find("mcconv: basic is read, not written")) << result.err;
}

// A character the machine has no code for: the refusal names the byte to
// write where the character tells it, and the listing with that escape
// makes the program, which lists the escape back.
TEST_F(Frontend, ARefusedCharacterSaysWhichByteToWrite) {
  struct Case {
    const char* machine;
    const char* typed;    // line 2's string, as typed
    const char* message;  // after "line 2: "
    const char* written;  // the string as the message says to write it ("" where it names no byte)
  };
  const Case cases[] = {
      // The private-use code points another lister shows bytes as, for its own font.
      {"mz700", "\xEE\x83\x85", "'\xEE\x83\x85' is byte C5 as another lister's own font shows it: write it as {C5}",
       "{C5}"},
      {"mz80k", "\xEF\x81\xA0", "'\xEF\x81\xA0' is byte 60 as another lister's own font shows it: write it as {60}",
       "{60}"},
      {"mz80a", "\xC2\xA3",
       "'\xC2\xA3' is not a character of the machine: the European MZ-700's set alone has it, as {FB}", ""},
      // A phone's keyboard makes a typed quote curly.
      {"mz700", "\xE2\x80\x99", "'\xE2\x80\x99' is not a character of the machine: write ' in its place", "'"},
      {"mz80k", "~", "'~' is not a character of the machine: write the byte as {XX}", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.machine) + " " + c.typed);
    write("t.bas", Bytes(std::string("10 REM TEST\n20 PRINT \"") + c.typed + "\"\n"));
    CommandResult result =
        mcconv({"convert", "--from", "basic", "--machine", c.machine, "t.bas", "--to", "mzt", "-o", "-"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(error_line("t.bas", std::string("line 2: ") + c.message), result.err);
    if (*c.written == '\0') continue;
    const std::string listing = std::string("10 REM TEST\n20 PRINT \"") + c.written + "\"\n";
    write("t.bas", Bytes(listing));
    result =
        mcconv({"convert", "--from", "basic", "--machine", c.machine, "t.bas", "--to", "mzt", "-o", "t.mzt", "-f"});
    ASSERT_EQ(0, result.status) << result.err;
    EXPECT_EQ(listing, mcconv({"list", "t.mzt"}).out);
  }
}

// The shell returns a status other than 0 when the program is missing, so the test is skipped and
// does not fail.
bool have_srec_cat() { return std::system("srec_cat -VERsion >/dev/null 2>&1") == 0; }

TEST_F(Frontend, IntelHexAgreesWithSrecCatBothWays) {
  if (!have_srec_cat()) GTEST_SKIP() << "srec_cat is not installed (Debian: srecord)";
  Bytes code;
  // The products pass 255 from i = 37 on and wrap (259 becomes 3), so the code has bytes above 7F
  // and is not simply rising.
  for (int i = 0; i < 100; ++i) code += static_cast<char>(i * 7);
  write("p.mzt", mzt_of(0x01, 0x1200, code).replace(22, 2, le16(0x1234)));
  ASSERT_EQ(0, mcconv({"convert", "--to", "hex", "p.mzt"}).status);
  const Bytes hex = read("p.hex");
  // 20 is the count (32 bytes), 1200 the address and 00 the type. The bytes before the checksum
  // add up to 3522, whose low byte is C2, and 3E brings that to 0.
  EXPECT_EQ(0u, hex.find(":2012000000070E151C232A31383F464D545B626970777E858C939AA1A8AFB6BDC4CBD2D93E\n"));
  // The start address record and the end record are 20 and 12 characters with their line ends.
  // Finding them 32 from the end shows that nothing follows them.
  EXPECT_EQ(hex.size() - 32, hex.find(":0400000500001234B1\n:00000001FF\n"));
  // srec_cat reads our file to the same bytes at the same address.
  ASSERT_EQ(
      0, std::system(("cd '" + dir_.string() + "' && srec_cat p.hex -intel -offset -0x1200 -o p.bin -binary").c_str()));
  EXPECT_TRUE(same_bytes(code, read("p.bin")));
  // And we read srec_cat's, with its extended address record and its own line length.
  write("code.bin", code);
  ASSERT_EQ(0, std::system(("cd '" + dir_.string() +
                            "' && srec_cat code.bin -binary -offset 0x1200 -execution-start-address=0x1234 "
                            "-o s.hex -intel -line-length=44")
                               .c_str()));
  CommandResult result = mcconv({"convert", "--from", "hex", "s.hex", "--to", "mzt", "-o", "s.mzt"});
  ASSERT_EQ(0, result.status) << result.err;
  const Bytes back = read("s.mzt");
  // Size, load and execution address, all of which must have come through srec_cat's own records.
  EXPECT_EQ(le16(100) + le16(0x1200) + le16(0x1234), back.substr(18, 6));
  EXPECT_TRUE(same_bytes(code, back.substr(128)));
}

TEST_F(Frontend, IntelHexRefusesAProgramThatRunsPastTheTopOfMemory) {
  // FFF0 and 32 bytes make 10010h, so the last 16 bytes would wrap round to 0000.
  write("top.mzt", mzt_of(0x01, 0xFFF0, Bytes(32, '\x76')));
  const CommandResult result = mcconv({"convert", "--to", "hex", "top.mzt"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("top.hex", "the program runs past FFFF to 0000, which Intel HEX's addresses cannot follow"),
            result.err);
  EXPECT_FALSE(exists("top.hex"));
}

TEST_F(Frontend, IntelHexRecordsInAnyOrderWithGapsAndTheBadOnes) {
  // Two records, the higher first, with a gap of 2 bytes; no start address: the load address.
  write("gap.hex", Bytes(":0212040001C91E\n:021200002100CB\n:00000001FF\n"));
  // The records cover 1200-1201 and 1204-1205. The result is 6 bytes in address order, with zeros
  // at 1202 and 1203, and the filling is reported by a warning and status 2.
  CommandResult result = mcconv({"convert", "--from", "hex", "gap.hex", "--to", "bin", "-o", "gap.bin"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(error_line("gap.hex", "warning: 2 bytes between the Intel HEX records filled with zeros"), result.err);
  EXPECT_EQ(Bytes("\x21\x00\x00\x00\x01\xC9", 6), read("gap.bin"));
  EXPECT_EQ(0u, mcconv({"info", "gap.hex"}).out.find("gap.hex: hex ATTR:01h DTADR:1200h EXADR:1200h SIZE:0006h"));
  // The cases for a repeated byte, an unknown type and an address beyond 64 KiB have correct
  // checksums, so that it is their own rule that refuses them. In the case of the repeated byte,
  // the second record starts at 1201, which the first has filled. A type 04 record with the value
  // 0001 moves the base to 10000h.
  const struct {
    const char* text;
    const char* reason;
  } bad[] = {
      {":021200002100CC\n:00000001FF\n", "line 1: checksum wrong"},
      {":021200002100CB\n:02120100C90023\n:00000001FF\n", "line 2: checksum wrong"},
      {":021200002100CB\n:02120100C90022\n:00000001FF\n", "line 2: a byte that an earlier line gave already"},
      {":021200002100C\n:00000001FF\n", "line 1: an odd number of hexadecimal digits"},
      {":021200002100CB\n:00000007F9\n", "line 2: a record type other than 00 to 05"},
      {":02FFFF002100DF\n:00000001FF\n", "line 1: an address beyond 64 KiB"},
      {":020000040001F9\n:00000001FF\n", "line 1: an address beyond 64 KiB"},
      {":021200002100CB\n", "line 1: the file ends without its end record (:00000001FF)"},
      {":021200002100CB\nx\n:00000001FF\n", "line 2: an Intel HEX line starts with ':'"},
      {":031200002100CB\n:00000001FF\n", "line 1: the line holds more or fewer bytes than its count says"},
      {":021200002G00CB\n:00000001FF\n", "line 1: a character that is no hexadecimal digit"},
  };
  for (const auto& c : bad) {
    start_afresh();
    write("bad.hex", Bytes(c.text));
    result = mcconv({"convert", "--from", "hex", "bad.hex", "--to", "mzt"});
    EXPECT_EQ(1, result.status) << c.text;
    EXPECT_EQ(error_line("bad.hex", c.reason), result.err) << c.text;
    // Only the input may be there: a refused file leaves no output behind, not even a partial one.
    EXPECT_EQ(std::set<std::string>{"bad.hex"}, files()) << c.text;
  }
}

TEST_F(Frontend, ListReadsEveryInputInfoReads) {
  write("game.mzt", mzt_of(0x05, 0x6BCF, kSBasic));
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "game.mzt"}).status);
  // A recording: its program, read from the sound.
  CommandResult result = mcconv({"list", "game.wav"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_EQ("740 GOTO 10\n750 PRINT \"Hi\"\n", result.out);
  // A tape image: the first record, and a word of the others; or each.
  write("tape.mzt", mzt_of(0x01, 0x1200, Bytes("\xC9", 1)) + mzt_of(0x05, 0x6BCF, kSBasic));
  result = mcconv({"list", "tape.mzt"});
  EXPECT_EQ(2, result.status);
  EXPECT_EQ(
      "; PROGRAM: 1 bytes loaded at 1200h, execution at 0000h (outside the loaded bytes)\n"
      "1200  C9            RET\n",
      result.out);
  EXPECT_EQ(error_line("tape.mzt", "warning: 1 more record not listed; --all-records lists each"), result.err);
  result = mcconv({"list", "--record", "2", "tape.mzt"});
  EXPECT_EQ("740 GOTO 10\n750 PRINT \"Hi\"\n", result.out);
  result = mcconv({"list", "--all-records", "--json", "tape.mzt"});
  EXPECT_EQ(0, result.status) << result.err;
  // One line for RET and two for the BASIC program; the heading of the disassembly does not add
  // one.
  EXPECT_EQ(3, std::count(result.out.begin(), result.out.end(), '\n')) << result.out;
  EXPECT_NE(std::string::npos, result.out.find("{\"file\":\"tape.mzt\",\"record\":2,\"line\":740,")) << result.out;
  // Standard input, and what is no record.
  result = mcconv({"list"}, with_standard_input(mzt_of(0x01, 0x1200, Bytes("\xC9", 1))));
  EXPECT_NE(std::string::npos, result.out.find("1200  C9            RET\n")) << result.out;
  result = mcconv({"list", "-"}, with_standard_input("hello\n"));
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(0u, result.err.find("mcconv: standard input: not an obj, p6, mzt, hex or wav file")) << result.err;
}

// z80dasm's text in ours: numbers as values, its names for a few
// undocumented instructions as the references name them, relative jumps as
// their targets.
std::string normalised(std::string text, unsigned address) {
  // The patterns below are in lower case, so this must come first.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const std::regex relative(R"(\$([+-]\d+))"), copy(R"( & ld ([a-z]),.*)"), sli(R"(^sli )"),
      number(R"(\b[0-9][0-9a-f]*h\b)"), rst(R"(^rst (\d+)$)");
  std::smatch m;
  if (std::regex_search(text, m, relative)) {
    char target[8];
    // A jump to $+5 at 1200h becomes 01205h; the mask wraps targets at 64 KiB. The leading 0
    // matters for a target such as C000h, since `number` only matches what starts with a digit.
    std::snprintf(target, sizeof target, "0%xh", (address + static_cast<unsigned>(std::stoi(m[1].str()))) & 0xFFFF);
    text = m.prefix().str() + target + m.suffix().str();
  }
  if (std::regex_search(text, m, copy)) {
    // "rlc (ix+1h) & ld b,(ix+1h)" becomes "rlc (ix+1h),b". A bit test stores nothing, so there
    // the register is dropped.
    text = m.prefix().str() + (text.compare(0, 3, "bit") == 0 ? "" : "," + m[1].str());
  }
  text = std::regex_replace(text, sli, "sll ");
  std::string out;
  std::sregex_iterator numbers(text.begin(), text.end(), number), end;
  std::size_t at = 0;
  // Each hexadecimal number is replaced by its decimal value, so 0Ah and 000Ah both become 10 and
  // differences in leading zeros do not count. The text between the numbers is copied as it is.
  for (; numbers != end; ++numbers) {
    out += text.substr(at, static_cast<std::size_t>(numbers->position()) - at);
    out += std::to_string(std::stoul(numbers->str(), nullptr, 16));
    at = static_cast<std::size_t>(numbers->position() + numbers->length());
  }
  out += text.substr(at);
  // z80dasm writes rst 0 and rst 8 in decimal.
  return std::regex_replace(out, rst, "rst $1");
}

TEST_F(Frontend, DisassemblyOfTheRealProgramsAgreesWithZ80dasm) {
  if (!fs::is_directory(real_files())) GTEST_SKIP() << "no real files at " << real_files();
  if (std::system("z80dasm -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "z80dasm is not installed (Debian: z80dasm)";
  std::vector<fs::path> programs;
  for (const char* folder : {"mzt", "obj"}) {
    for (const auto& entry : fs::directory_iterator(real_files() / folder)) {
      // The .bin files in these folders are passed over.
      if (entry.path().extension() != ".bin") programs.push_back(entry.path());
    }
  }
  // Keeps the test from passing on folders that are empty or half filled.
  ASSERT_GE(programs.size(), 14u);
  for (const fs::path& program : programs) {
    start_afresh();
    const CommandResult json = mcconv({"info", "--json", program.string()});
    // The 8 skips the key with its quotes and colon; stoul then reads the decimal number and stops
    // at the first other character.
    const unsigned load = static_cast<unsigned>(std::stoul(json.out.substr(json.out.find("\"dtadr\":") + 8)));
    ASSERT_NE(1, mcconv({"convert", "--to", "bin", "-o", "code.bin", program.string()}).status);  // 2: more records
    // Ours: "ADDR  BYTES  TEXT", the text from column 20.
    std::map<unsigned, std::string> ours;
    std::istringstream listing(mcconv({"list", program.string()}).out);
    for (std::string line; std::getline(listing, line);) {
      if (line[0] == ';') continue;
      std::string text = line.substr(20);
      // Cuts off a remark of our own listing, which z80dasm's text would not have; without one the
      // whole text stays.
      text = text.substr(0, text.find("  ;"));
      const unsigned address = static_cast<unsigned>(std::stoul(line.substr(0, 4), nullptr, 16));
      ours[address] = normalised(text, address);
    }
    char command[512];
    // -g gives z80dasm the load address, so that both listings count alike, and -a adds each
    // address as a comment, which is read back below. -u lets it name undocumented instructions.
    std::snprintf(command, sizeof command, "z80dasm -a -u -g 0x%X '%s' 2>/dev/null", load,
                  (dir_ / "code.bin").string().c_str());
    std::FILE* pipe = popen(command, "r");
    ASSERT_NE(nullptr, pipe);
    // After a sequence z80dasm calls illegal, the two may start instructions
    // at different bytes until they meet again; everywhere else each of its
    // instructions must be one of ours, and read the same.
    std::size_t compared = 0, total = 0;
    bool apart = false;
    char row[256];
    while (std::fgets(row, sizeof row, pipe) != nullptr) {
      std::string line = row;
      // Instructions are indented by a tab; other lines, and the org line, have nothing to
      // compare.
      if (line[0] != '\t' || line.find("org") != std::string::npos) continue;
      // The address stands after the last semicolon of the line.
      const std::size_t semicolon = line.rfind(';');
      const unsigned address = static_cast<unsigned>(std::stoul(line.substr(semicolon + 1), nullptr, 16));
      std::string text = line.substr(1, line.find(';') - 1);
      text = text.substr(0, text.find_last_not_of(" \t") + 1);
      const bool data = text.compare(0, 4, "defb") == 0;
      // This must come before the check for data. A defb at one of our addresses then still sets
      // the two apart, and the next address that both have brings them together again.
      if (ours.count(address) != 0) apart = false;
      if (data) {
        apart = true;
        continue;
      }
      // Counted before the skip, so that instructions left out while the two are apart weigh
      // against the share checked at the end.
      ++total;
      if (apart) continue;
      // Stops here because reading ours[address] for an unknown address would add an empty entry
      // to the map.
      ASSERT_EQ(1u, ours.count(address)) << program << " at " << std::hex << address;
      EXPECT_EQ(normalised(text, address), ours[address]) << program << " at " << std::hex << address;
      ++compared;
    }
    pclose(pipe);
    // At least 95 of 100 instructions must really have been compared, or skipping could hide a
    // disassembly that has lost its way: 190 of 200 is just enough.
    EXPECT_GE(compared * 100, total * 95) << program << ": " << compared << " of " << total;
  }
}

}  // namespace

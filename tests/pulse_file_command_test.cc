// Pulse files through the command line: convert and join write them in
// every signal, and read them back as recordings. A player written here
// from the format's rules (a signed byte a run, negative high, 00h 127
// units more for the run before) plays them as sound that reads back as
// the records written, and a pulse file made here from the same rules and
// the signal's facts, not by our writer, reads as the program it holds.
#include <cmath>

#include "pulse_player.h"
#include "sound_fixture.h"

namespace {

using PulseFiles = Sound;

struct PulseCase {
  std::vector<std::string> signal;
  const char* to;
  unsigned unit;
};

class PulseFilesPlayed : public PulseFiles {
 protected:
  // Writes `input` as the case says, plays the pulse file and reads the sound.
  void expect_played_back(const std::string& input, const PulseCase& c) {
    SCOPED_TRACE(input + ", " + c.to + (c.signal.empty() ? "" : " " + c.signal.back()));
    const Bytes expected = as_mzt(input);
    std::vector<std::string> args = {"convert", "--to", c.to, "-f", "-o", "p.pulses"};
    args.insert(args.end(), c.signal.begin(), c.signal.end());
    args.push_back(input);
    ASSERT_GE(2, mcconv(args).status);
    // A sample a unit: the player's timing exactly.
    write("played.wav", played_pulse_file(read("p.pulses"), c.unit, 1000000 / c.unit));
    EXPECT_TRUE(same_bytes(expected, decoded("played.wav")));
  }
};

TEST_F(PulseFilesPlayed, EveryRealFileInTheStandardSignalInBothUnits) {
  SKIP_WITHOUT_REAL_FILES();
  for (const auto& entry : fs::directory_iterator(real_files() / "mzt")) {
    for (const PulseCase& c : {PulseCase{{}, "lep", 16}, PulseCase{{}, "l50", 50}}) {
      expect_played_back(entry.path().string(), c);
    }
  }
}

// Every other signal row, of a small program and two real ones.
TEST_F(PulseFilesPlayed, EverySignalRow) {
  write("p.mzt", small_program());
  std::vector<std::string> inputs = {"p.mzt"};
  if (fs::is_directory(real_files())) {
    inputs.push_back((real_files() / "mzt" / "snail_8253-test.mzt").string());
    inputs.push_back((real_files() / "mzt" / "takamin_CPIR.mzt").string());
  }
  const PulseCase cases[] = {{{"--fast"}, "lep", 16},
                             {{"--machine", "mz80b"}, "lep", 16},
                             {{"--pulses", "420,460,200,230"}, "lep", 16},
                             {{"--turbo", "2"}, "lep", 16}};
  for (const std::string& input : inputs) {
    for (const PulseCase& c : cases) expect_played_back(input, c);
  }
}

// The standard signal's pulses in 16 us units, and each run of the file
// one level: a long gap's shorts are 15 high, then 16 or 17 low.
TEST_F(PulseFiles, TheStandardGapIsFifteenHighAndSixteenOrSeventeenLow) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "lep", "p.mzt"}).status);
  const Bytes lep = read("p.lep");
  ASSERT_GT(lep.size(), 1000u);
  for (std::size_t i = 0; i < 1000; i += 2) {
    EXPECT_EQ('\xF1', lep[i]) << i;
    EXPECT_TRUE(lep[i + 1] == '\x10' || lep[i + 1] == '\x11') << i;
  }
}

TEST_F(PulseFiles, AJoinWritesOnePulseFileOfEveryProgramNamedL16Too) {
  write("a.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, Bytes(300, '\x5A')));
  write("b.mzt", small_program());
  ASSERT_EQ(0, mcconv({"join", "--to", "lep", "-o", "ab.l16", "a.mzt", "b.mzt"}).status);
  write("ab.wav", played_pulse_file(read("ab.l16"), 16, 48000));
  EXPECT_EQ(0, mcconv({"convert", "--to", "mzt", "--record", "2", "-o", "b2.mzt", "ab.wav"}).status);
  EXPECT_TRUE(same_bytes(read("b.mzt"), read("b2.mzt")));
}

// A joined 3x tape in 50 us units, whose programs' widths the units hold
// only roughly: every program is named by the loader before it.
TEST_F(PulseFiles, EveryTurboProgramOfAJoinedFileIsNamedByItsLoader) {
  write("a.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, Bytes(300, '\x5A')));
  write("b.mzt", small_program());
  ASSERT_EQ(
      0, mcconv({"join", "--to", "l50", "--turbo", "3", "-o", "abab.l50", "a.mzt", "b.mzt", "a.mzt", "b.mzt"}).status);
  const CommandResult info = mcconv({"info", "abab.l50"});
  EXPECT_EQ(0, info.status) << info.err;
  std::size_t named = 0;
  for (std::size_t at = info.out.find("signal: turbo 3x, "); at != std::string::npos;
       at = info.out.find("signal: turbo 3x, ", at + 1)) {
    ++named;
  }
  EXPECT_EQ(4u, named) << info.out;
}

TEST_F(PulseFiles, ARateIsRefused) {
  write("p.mzt", small_program());
  expect_refused({{{"convert", "--to", "lep", "--rate", "44100", "p.mzt"},
                   "mcconv: --rate: the unit of a lep pulse file is its timing\n"}});
}

// A pulse file of one program in the standard signal, made here from the
// format's rules and the signal's facts: half a second of silence first,
// each half pulse rounded to its units on its own (our writer places each
// edge on the unit nearest its exact time), and the same level's runs
// joined into one.
class HandMadePulseFile {
 public:
  explicit HandMadePulseFile(unsigned unit_us) : unit_us_(unit_us) {}

  Bytes of(const Bytes& mzt) {
    const Bytes header = mzt.substr(0, 128), data = mzt.substr(128);
    half(false, 500000);
    pulses(22000, false), pulses(40, true), pulses(40, false), pulse(true);
    block(header), pulse(true), pulses(256, false), block(header), pulse(true);
    half(false, 1000000);
    pulses(11000, false), pulses(20, true), pulses(20, false), pulse(true);
    block(data), pulse(true), pulses(256, false), block(data), pulse(true);
    half(false, 500000);
    end_run();
    return bytes_;
  }

 private:
  void half(bool high, double us) {
    const auto units = static_cast<std::uint64_t>(std::lround(us / unit_us_));
    if (high != high_) end_run();
    high_ = high;
    units_ += units;
  }
  // The length modulo 127 (1 to 127) signed by the level, then a 00h for
  // each further 127.
  void end_run() {
    if (units_ == 0) return;
    const std::uint64_t first = (units_ - 1) % 127 + 1;
    bytes_ += static_cast<char>(high_ ? 256 - first : first);
    bytes_.append((units_ - first) / 127, '\0');
    units_ = 0;
  }
  void pulse(bool long_one) { half(true, long_one ? 464 : 240), half(false, long_one ? 494 : 264); }
  void pulses(int count, bool long_one) {
    for (int i = 0; i < count; ++i) pulse(long_one);
  }
  void byte(unsigned char b) {
    pulse(true);
    for (int bit = 7; bit >= 0; --bit) pulse((b >> bit & 1) != 0);
  }
  void block(const Bytes& bytes) {
    unsigned ones = 0;
    for (const char c : bytes)
      byte(static_cast<unsigned char>(c)), ones += __builtin_popcount(static_cast<unsigned char>(c));
    byte(static_cast<unsigned char>(ones >> 8 & 0xFF)), byte(static_cast<unsigned char>(ones & 0xFF));
  }

  unsigned unit_us_;
  bool high_ = false;
  std::uint64_t units_ = 0;
  Bytes bytes_;
};

TEST_F(PulseFiles, AFileMadeByTheFormatsRulesReadsAsTheProgramItHolds) {
  const Bytes program = small_program();
  // A short pulse of 15 and 17 units of 16 us is 512 us, of 5 and 5 of 50
  // us 500: the speed read is the standard signal's 504 us against them.
  struct Case {
    const char* name;
    unsigned unit;
    const char* speed;
  };
  for (const Case& c : {Case{"hand.lep", 16, "0.98"}, Case{"hand.l50", 50, "1.01"}}) {
    const char* name = c.name;
    const unsigned unit = c.unit;
    SCOPED_TRACE(name);
    const Bytes file = HandMadePulseFile(unit).of(program);
    ASSERT_EQ('\0', file[1]) << "silence first: a 00h after the first run";
    write(name, file);
    const CommandResult info = mcconv({"info", name});
    EXPECT_EQ(0, info.status) << info.err;
    EXPECT_EQ(std::string(name) + ": " + (name + 5) +
                  " ATTR:01h DTADR:1200h EXADR:1234h SIZE:0055h name \"SOUND TEST\"\n" +
                  "  at 0:00, header: first copy, data: first copy, signal: standard, speed " + c.speed + "\n",
              info.out);
    EXPECT_TRUE(same_bytes(program, decoded(name)));
  }
}

struct SignalCase {
  std::vector<std::string> options;
  const char* signal;  // as info names it
};

// Our writer's pulse files read back byte for byte in every signal, in
// each unit and name, of a small program and two real ones; info names
// the signal they were written in.
TEST_F(PulseFiles, OurPulseFilesReadBackInEverySignal) {
  write("p.mzt", small_program());
  std::vector<std::string> inputs = {"p.mzt"};
  if (fs::is_directory(real_files())) {
    inputs.push_back((real_files() / "mzt" / "snail_8253-test.mzt").string());
    inputs.push_back((real_files() / "mzt" / "takamin_CPIR.mzt").string());
  }
  const SignalCase cases[] = {{{}, "standard, "},
                              {{"--fast"}, "fast, "},
                              {{"--machine", "mz80b"}, "mz80b, "},
                              {{"--pulses", "500,500,250,250"}, "custom "},
                              {{"--invert"}, "standard, "},
                              {{"--turbo", "2"}, "turbo 2x, "},
                              {{"--turbo", "3"}, "turbo 3x, "}};
  for (const std::string& input : inputs) {
    const Bytes expected = as_mzt(input);
    for (const SignalCase& c : cases) {
      for (const char* to : {"lep", "l16", "l50"}) {
        SCOPED_TRACE(input + ", " + to + (c.options.empty() ? "" : " " + c.options[0]));
        std::vector<std::string> args = {"convert", "--to", to, "-f", "-o", std::string("p.") + to};
        args.insert(args.end(), c.options.begin(), c.options.end());
        args.push_back(input);
        ASSERT_GE(2, mcconv(args).status);
        EXPECT_TRUE(same_bytes(expected, decoded(std::string("p.") + to)));
        const CommandResult info = mcconv({"info", std::string("p.") + to});
        EXPECT_NE(std::string::npos, info.out.find(std::string("signal: ") + c.signal)) << info.out;
      }
    }
  }
}

TEST_F(PulseFiles, EveryRealFileReadsBackFromItsPulseFiles) {
  SKIP_WITHOUT_REAL_FILES();
  for (const auto& entry : fs::directory_iterator(real_files() / "mzt")) {
    const std::string input = entry.path().string();
    SCOPED_TRACE(input);
    ASSERT_GE(2, mcconv({"join", "--to", "lep", "-f", "-o", "real.lep", input}).status);
    ASSERT_GE(2, mcconv({"join", "--to", "l50", "-f", "-o", "real.l50", input}).status);
    for (const char* file : {"real.lep", "real.l50"}) {
      fs::remove_all(dir_ / "out");
      ASSERT_EQ(0, mcconv({"convert", "--all-records", "--to", "mzt", "-d", "out", file}).status) << file;
      Bytes all;
      std::set<std::string> names;
      for (const auto& written : fs::directory_iterator(dir_ / "out")) names.insert(written.path().string());
      for (const std::string& name : names) all += read_file(name);  // real-1.mzt, real-2.mzt, ...
      EXPECT_TRUE(same_bytes(read_file(entry.path()), all)) << file;
    }
  }
}

// A pulse file of several programs is read program by program, as a
// recording is: info lists each, convert takes one or all, list shows one,
// join takes pulse files as inputs.
TEST_F(PulseFiles, AFileOfSeveralProgramsIsReadProgramByProgram) {
  const Bytes a = mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, Bytes(300, '\x5A'));
  const Bytes b = small_program();
  write("a.mzt", a);
  write("b.mzt", b);
  ASSERT_EQ(0, mcconv({"join", "--to", "lep", "-o", "ab.lep", "a.mzt", "b.mzt"}).status);
  const CommandResult info = mcconv({"info", "ab.lep"});
  EXPECT_EQ(0, info.status);
  EXPECT_NE(std::string::npos,
            info.out.find("ab.lep: record 1: lep ATTR:01h DTADR:1200h EXADR:1200h SIZE:012Ch name \"FIRST\"\n"));
  EXPECT_NE(std::string::npos, info.out.find("ab.lep: record 2: lep ATTR:01h DTADR:1200h EXADR:1234h SIZE:0055h"));

  const CommandResult first = mcconv({"convert", "--to", "mzt", "ab.lep"});
  EXPECT_EQ(2, first.status);
  EXPECT_EQ("mcconv: ab.lep: warning: 1 more record ignored; --all-records converts each\n", first.err);
  EXPECT_TRUE(same_bytes(a, read("ab.mzt")));
  ASSERT_EQ(0, mcconv({"convert", "--all-records", "--to", "mzt", "-d", "out", "ab.lep"}).status);
  EXPECT_TRUE(same_bytes(a, read("out/ab-1.mzt")));
  EXPECT_TRUE(same_bytes(b, read("out/ab-2.mzt")));

  EXPECT_EQ(mcconv({"list", "--hex", "b.mzt"}).out, mcconv({"list", "--hex", "--record", "2", "ab.lep"}).out);

  // Pulse files as join's inputs, of either unit, beside other formats.
  ASSERT_EQ(0, mcconv({"convert", "--to", "l50", "-o", "b.l50", "b.mzt"}).status);
  ASSERT_EQ(0, mcconv({"join", "--to", "mzt", "-o", "joined.mzt", "ab.lep", "b.l50", "a.mzt"}).status);
  EXPECT_TRUE(same_bytes(a + b + b + a, read("joined.mzt")));
}

// Found by the name's extension (in either case) and bytes that look like a
// tape's runs; --from forces one, of a file of any name or standard input.
TEST_F(PulseFiles, AreFoundByTheirNameAndTheirRunsOrByFrom) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "lep", "p.mzt"}).status);
  const Bytes lep = read("p.lep");
  write("P.L16", lep);
  write("p.pulses", lep);
  write("notes.lep", "10 PRINT \"HELLO\"\r\n20 GOTO 10\r\n");
  const std::string refused =
      "mcconv: p.pulses: not an obj, p6, mzt, hex or wav file; a raw binary needs --from bin --load ADDR\n";
  EXPECT_EQ(small_program(), decoded("P.L16"));
  EXPECT_EQ(refused, mcconv({"info", "p.pulses"}).err);
  EXPECT_EQ(1, mcconv({"info", "notes.lep"}).status) << "text is no pulse file";
  const CommandResult forced = mcconv({"convert", "--from", "l16", "--to", "mzt", "-o", "forced.mzt", "p.pulses"});
  EXPECT_EQ(0, forced.status) << forced.err;
  EXPECT_TRUE(same_bytes(small_program(), read("forced.mzt")));
  RunOptions piped;
  piped.input = lep;
  const CommandResult stdin_info = mcconv({"info", "--from", "lep", "-"}, piped);
  EXPECT_EQ(0, stdin_info.status) << stdin_info.err;
  EXPECT_EQ(0u, stdin_info.out.find("standard input: lep ATTR:01h DTADR:1200h EXADR:1234h"));
  // The other unit forced: a tape 3.1 times as slow, or as fast, as any of the family.
  EXPECT_EQ(error_line("p.lep", "no tape signal found"), mcconv({"info", "--from", "l50", "p.lep"}).err);
  ASSERT_EQ(0, mcconv({"convert", "--to", "l50", "p.mzt"}).status);
  // Three times as fast, its halves of some 80 us are read at the faster
  // rate, as pulses of those widths: the program, named as measured.
  const CommandResult fast = mcconv({"info", "--from", "lep", "p.l50"});
  EXPECT_EQ(0, fast.status) << fast.err;
  EXPECT_NE(std::string::npos, fast.out.find("signal: custom 1")) << fast.out;
  EXPECT_EQ(0u, fast.out.find("p.l50: lep ATTR:01h DTADR:1200h EXADR:1234h SIZE:0055h")) << fast.out;
}

// A pulse file that holds no tape says so, as a recording does; one cut off
// in its second program gives its first and says where the second was cut.
TEST_F(PulseFiles, NoTapeOrACutOneIsSaidAsOfARecording) {
  write("silence.lep", Bytes(5000, '\0'));
  write("empty.l50", "");
  write("gap.lep", HandMadePulseFile(16).of(small_program()).substr(0, 20000));  // silence, then shorts
  for (const char* name : {"silence.lep", "empty.l50", "gap.lep"}) {
    const CommandResult result = mcconv({"info", name});
    EXPECT_EQ(1, result.status) << name;
    EXPECT_EQ(error_line(name, "no tape signal found"), result.err);
  }
  // A pulse file is one channel, as a mono recording is.
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "lep", "p.mzt"}).status);
  EXPECT_EQ(error_line("p.lep", "the recording has 1 channel"), mcconv({"info", "--channel", "2", "p.lep"}).err);
  EXPECT_EQ(0, mcconv({"info", "--channel", "1", "p.lep"}).status);
  write("a.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, Bytes(300, '\x5A')));
  ASSERT_EQ(0, mcconv({"join", "--to", "lep", "-o", "ap.lep", "a.mzt", "p.mzt"}).status);
  ASSERT_EQ(0, mcconv({"join", "--to", "wav", "--rate", "62500", "-o", "ap.wav", "a.mzt", "p.mzt"}).status);
  // Both cut at the same time: in the second program's header block, which
  // starts 11.1 s after the program (its long gap, its tape mark).
  const std::string json = mcconv({"info", "--json", "ap.lep"}).out;
  const std::size_t second = json.find("\"at\":", json.find("\"record\":2"));
  ASSERT_NE(std::string::npos, second);
  const double cut_s = std::stod(json.substr(second + 5)) + 11.5;
  const auto cut_units = static_cast<std::uint64_t>(cut_s * 62500);
  const Bytes lep = read("ap.lep");
  std::uint64_t units = 0;
  std::size_t cut = 0;
  while (cut < lep.size() && units < cut_units) {
    const auto b = static_cast<unsigned char>(lep[cut++]);
    units += b == 0 ? 127 : b >= 0x80 ? 256u - b : b;
  }
  write("cut.lep", lep.substr(0, cut));
  write("cut.wav", read("ap.wav").substr(0, 44 + units));  // a sample a unit
  const CommandResult pulses = mcconv({"convert", "--all-records", "--to", "mzt", "-d", "out", "cut.lep"});
  EXPECT_EQ(2, pulses.status) << pulses.err;  // a warning: what was whole is written
  EXPECT_TRUE(same_bytes(read("a.mzt"), read("out/cut-1.mzt")));
  EXPECT_FALSE(exists("out/cut-2.mzt"));
  const CommandResult wav = mcconv({"convert", "--all-records", "--to", "mzt", "-d", "wav", "cut.wav"});
  EXPECT_EQ(0u, pulses.err.find("mcconv: cut.lep: program 2 at 0:")) << pulses.err;
  EXPECT_NE(std::string::npos, pulses.err.find(": recording cut short\n")) << pulses.err;
  const std::size_t said = pulses.err.find("program 2"), said_of_wav = wav.err.find("program 2");
  ASSERT_NE(std::string::npos, said);
  ASSERT_NE(std::string::npos, said_of_wav) << wav.err;
  EXPECT_EQ(wav.err.substr(said_of_wav), pulses.err.substr(said)) << "as of the recording";
  EXPECT_EQ(wav.status, pulses.status);
}

// Where a pulse file is written or read, its timing is its units: -v says
// so, and --report (its JSON too) says the unit in place of a level.
TEST_F(PulseFiles, TheirTimingIsTheirUnits) {
  write("p.mzt", small_program());
  const CommandResult written = mcconv({"convert", "-v", "--to", "l50", "p.mzt"});
  EXPECT_EQ(
      "mcconv: p.mzt -> p.l50: l50 ATTR:01h DTADR:1200h EXADR:1234h SIZE:0055h\n"
      "mcconv: p.l50: 0:21.0 of sound in 50 us units, standard signal\n",
      written.err);
  const CommandResult report = mcconv({"info", "--report", "p.l50"});
  EXPECT_NE(std::string::npos, report.out.find("\n  pulse file: 50 us units\n")) << report.out;
  EXPECT_EQ(std::string::npos, report.out.find("level:")) << report.out;
  const CommandResult json = mcconv({"info", "--report", "--json", "p.l50"});
  EXPECT_NE(std::string::npos, json.out.find(",\"unit_us\":50")) << json.out;
  EXPECT_EQ(std::string::npos, json.out.find("level_db")) << json.out;
  // The picture of a recording is drawn of one too.
  ASSERT_EQ(0, mcconv({"info", "--plot", "p.svg", "p.l50"}).status);
  EXPECT_NE(std::string::npos, read("p.svg").find("p.l50: level over 21.0 s"));
}

}  // namespace

// The tape's sound: what convert and join write (the pulses measured from
// the samples), and what the reader makes of recordings, ours and another
// writer's (Debian's castool), made worse with sox and lame as old cassettes
// and cheap cables make them. Tests that need those tools say so and skip
// when they are missing.
#include <algorithm>
#include <map>

#include "sound_fixture.h"

namespace {

// What convert adds where --salvage could write something.
const std::string kHint = "; --salvage writes what could be read";

// The real programs a tape cut inside its first data block is made of.
const char* const kCutTapeNames[] = {"snail_ram-check.mzt", "snail_8253-test.mzt", "snail_sound-test1.mzt"};

// Where the first data block of `report` (info --json --report) is: from,
// in seconds, and its length. False where the report gives none.
bool first_data_block(const std::string& report, double& from, double& length) {
  const std::size_t at = report.find("\"data_block\":[");
  double to = 0;
  if (at == std::string::npos || std::sscanf(report.c_str() + at, "\"data_block\":[%lf,%lf]", &from, &to) != 2) {
    return false;
  }
  length = to - from;
  return true;
}

// A tape of kCutTapeNames cut by sox inside its first program.
class CutTape : public Sound {
 protected:
  // Joins the programs into tape.wav with `options` (the signal), and
  // finds where its first data block is (from, length, in seconds).
  bool make_tape(const std::vector<std::string>& options, double& from, double& length) {
    std::vector<std::string> join = {"join", "--to", "wav", "-o", "tape.wav"};
    join.insert(join.end(), options.begin(), options.end());
    for (const std::string name : kCutTapeNames) join.push_back((real_files() / "mzt" / name).string());
    if (mcconv(join).status != 0) return false;
    return first_data_block(mcconv({"info", "--json", "--report", "tape.wav"}).out, from, length);
  }

  // Cuts tape.wav at `seconds`, into cut.wav: the first program is said as
  // begun before the recording, the other two read; then converts every
  // record with --salvage into out/ (status 2).
  CommandResult cut_and_convert(double seconds) {
    fs::remove_all(dir_ / "out");
    EXPECT_EQ(0, host("sox tape.wav cut.wav trim " + std::to_string(seconds)));
    const CommandResult info = mcconv({"info", "cut.wav"});
    EXPECT_EQ(1, info.status);
    EXPECT_EQ(error_line("cut.wav", "program 1 at 0:00: only its end was recorded"), info.err);
    EXPECT_NE(std::string::npos, info.out.find("cut.wav: record 2: wav ATTR:01h DTADR:1200h EXADR:1200h SIZE:00F5h"))
        << info.out;
    EXPECT_NE(std::string::npos, info.out.find("cut.wav: record 3: wav ATTR:01h DTADR:1200h EXADR:1200h SIZE:01F6h"));
    const CommandResult all =
        mcconv({"convert", "--to", "mzt", "--all-records", "--salvage", "-d", "out", native("cut.wav")});
    EXPECT_EQ(2, all.status);
    for (int i = 1; i < 3; ++i) {
      EXPECT_TRUE(same_bytes(read((real_files() / "mzt" / kCutTapeNames[i]).string()),
                             read("out/cut-" + std::to_string(i + 1) + ".mzt")));
    }
    return all;
  }
};

TEST_F(Sound, PulsesFallOnTheNearestSampleAndTheHeaderGivesTheSizes) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "p.mzt"}).status);
  const Bytes wav = read("p.wav");
  ASSERT_GT(wav.size(), 44u);
  EXPECT_EQ("RIFF", wav.substr(0, 4));
  EXPECT_EQ(wav.size() - 8, le32_at(wav, 4));
  EXPECT_EQ(Bytes("WAVEfmt \x10\0\0\0\x01\0\x01\0", 16), wav.substr(8, 16)) << "PCM, mono";
  EXPECT_EQ(44100u, le32_at(wav, 24));
  EXPECT_EQ(Bytes("\x01\0\x08\0data", 8), wav.substr(32, 8)) << "8 bits";
  EXPECT_EQ(wav.size() - 44, le32_at(wav, 40));
  // The lengths of the high and low runs: a short pulse's halves are 240 and
  // 264 us (10.6 and 11.6 samples), a long's 464 and 494 (20.5, 21.8).
  std::map<std::size_t, int> high, low;
  std::size_t run = 0;
  unsigned char level = 0x80;
  for (std::size_t i = 44; i < wav.size(); ++i) {
    const auto sample = static_cast<unsigned char>(wav[i]);
    if (sample == level) {
      ++run;
      continue;
    }
    if (level == 0xE0) ++high[run];
    if (level == 0x20) ++low[run];
    level = sample;
    run = 1;
  }
  for (const auto& length : high) {
    EXPECT_TRUE(length.first == 10 || length.first == 11 || length.first == 20 || length.first == 21)
        << "high for " << length.first << " samples";
  }
  for (const auto& length : low) {
    EXPECT_TRUE(length.first == 11 || length.first == 12 || length.first == 21 || length.first == 22 ||
                length.first > 1000)  // the last low before the pause
        << "low for " << length.first << " samples";
  }
  // No drift: the first 22,000 pulses (the long gap) end at the sample
  // nearest to 22,000 x 504 us.
  std::size_t edges = 0, at = 44;
  for (; at + 1 < wav.size() && edges < 2 * 22000; ++at) edges += wav[at] != wav[at + 1];
  EXPECT_EQ(static_cast<std::size_t>(std::lround(22000 * 504e-6 * 44100)), at - 44) << "where the long gap ends";
}

// --invert: every pulse upside down (the high level low, the low high),
// the header and the silences as they were, in every signal; the reader
// takes it either way up and says which.
TEST_F(Sound, InvertTurnsEveryPulseUpsideDownAndReadsBack) {
  write("p.mzt", small_program());
  const Bytes expected = as_mzt("p.mzt");
  const std::vector<std::vector<std::string>> signals = {
      {}, {"--machine", "mz2000"}, {"--fast"}, {"--turbo", "2"}, {"--turbo", "3"}};
  for (const auto& signal : signals) {
    SCOPED_TRACE(signal.empty() ? "standard" : signal.front() + " " + signal.back());
    for (const bool inverted : {false, true}) {
      std::vector<std::string> args = {"convert", "--to", "wav", "-f", "-o", inverted ? "down.wav" : "up.wav"};
      args.insert(args.end(), signal.begin(), signal.end());
      if (inverted) args.push_back("--invert");
      args.push_back("p.mzt");
      ASSERT_EQ(0, mcconv(args).status);
    }
    const Bytes up = read("up.wav"), down = read("down.wav");
    ASSERT_EQ(up.size(), down.size());
    EXPECT_EQ(up.substr(0, 44), down.substr(0, 44));
    std::size_t flipped = 0;
    for (std::size_t i = 44; i < up.size(); ++i) {
      const auto level = static_cast<unsigned char>(up[i]);
      const unsigned char turned = level == 0xE0 ? 0x20 : level == 0x20 ? 0xE0 : level;
      flipped += turned != level;
      ASSERT_EQ(turned, static_cast<unsigned char>(down[i])) << "sample " << i;
    }
    EXPECT_GT(flipped, up.size() / 2);
    EXPECT_TRUE(same_bytes(expected, decoded("down.wav")));
    EXPECT_NE(std::string::npos,
              mcconv({"info", "--report", "--json", "down.wav"}).out.find("\"polarity\":\"inverted\""));
  }
  ASSERT_EQ(0, mcconv({"join", "--to", "wav", "--invert", "-o", "joined.wav", "p.mzt", "p.mzt"}).status);
  EXPECT_NE(std::string::npos,
            mcconv({"info", "--report", "--json", "joined.wav"}).out.find("\"polarity\":\"inverted\""));
}

TEST_F(Sound, EveryRealFileRoundTripsAtEveryRate) {
  SKIP_WITHOUT_REAL_FILES();
  for (const auto& entry : fs::directory_iterator(real_files() / "mzt")) {
    const std::string input = entry.path().string();
    const Bytes expected = as_mzt(input);
    for (const char* rate : {"8000", "22050", "44100", "48000", "192000"}) {
      SCOPED_TRACE(entry.path().filename().string() + " at " + rate);
      std::remove((dir_ / "r.wav").c_str());
      // Status 2 for an image of several records: its first is converted.
      ASSERT_GE(2, mcconv({"convert", "--to", "wav", "--rate", rate, "-o", "r.wav", input}).status);
      EXPECT_TRUE(same_bytes(expected, decoded("r.wav")));
    }
  }
}

// The other signal rows, at the usual rates: standard widths once per
// block (fast), the B series' (no copy, no long before a block), and
// other widths inside the window.
const std::vector<std::vector<std::string>> kOtherSignals = {
    {"--fast"}, {"--machine", "mz80b"}, {"--machine", "mz700", "--pulses", "420,460,200,230"}};

TEST_F(Sound, EveryRealFileRoundTripsInEverySignal) {
  SKIP_WITHOUT_REAL_FILES();
  for (const auto& entry : fs::directory_iterator(real_files() / "mzt")) {
    const std::string input = entry.path().string();
    const Bytes expected = as_mzt(input);
    for (const auto& signal : kOtherSignals) {
      for (const char* rate : {"22050", "44100", "48000", "96000"}) {
        SCOPED_TRACE(entry.path().filename().string() + ", " + signal.back() + " at " + rate);
        std::vector<std::string> args = {"convert", "--to", "wav", "-f", "--rate", rate, "-o", "r.wav"};
        args.insert(args.end(), signal.begin(), signal.end());
        args.push_back(input);
        ASSERT_GE(2, mcconv(args).status);
        EXPECT_TRUE(same_bytes(expected, decoded("r.wav")));
      }
    }
  }
}

// A block that begins or ends with a run of one byte: a run of bytes of
// 80 to FF begins each byte with two longs, and where no long comes before
// the block, its bytes frame a pulse late as well as where they are.
TEST_F(Sound, BlocksBeginningAndEndingWithRunsOfOneByteReadBack) {
  const unsigned char kRuns[] = {0x00, 0x7F, 0x80, 0xFF};
  const auto hex_byte = [](unsigned char byte) {
    char text[3];
    std::snprintf(text, sizeof text, "%02X", byte);
    return std::string(text);
  };
  std::vector<std::vector<std::string>> signals = kOtherSignals;
  signals.push_back({"--machine", "mz700"});
  for (const unsigned char first : kRuns) {
    for (const unsigned char last : kRuns) {
      Bytes data(12, static_cast<char>(first));
      for (int i = 0; i < 40; ++i) data += static_cast<char>(i * 37);
      data += Bytes(12, static_cast<char>(last));
      write("p.mzt", mzt_file(0x01, "RUNS" + Bytes(13, '\r'), 0x1200, 0x1200, data));
      const Bytes expected = as_mzt("p.mzt");
      for (const auto& signal : signals) {
        SCOPED_TRACE(hex_byte(first) + " ... " + hex_byte(last) + ", " + signal.back());
        std::vector<std::string> args = {"convert", "--to", "wav", "-f", "-o", "r.wav"};
        args.insert(args.end(), signal.begin(), signal.end());
        args.push_back("p.mzt");
        ASSERT_EQ(0, mcconv(args).status);
        EXPECT_TRUE(same_bytes(expected, decoded("r.wav")));
      }
    }
  }
}

// A block that came once and did not read is not said to be wrong in
// two copies: the B series' and the fast signal send each block once (the
// standard signal's "in both copies" is tested with its damage below).
TEST_F(Sound, ADamagedBlockSentOnceIsNotSaidToHaveTwoCopies) {
  write("p.mzt", small_program());
  struct Case {
    std::vector<std::string> signal;
    double before_end_s;  // where 20 ms are silenced: in the data block, before the trailing silence
    const char* reason;
  };
  const Case cases[] = {
      {{"--machine", "mz80b"}, 0.75, "data checksum wrong"},
      {{"--fast"}, 0.85, "data checksum wrong"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.signal.back());
    std::vector<std::string> args = {"convert", "--to", "wav", "-f", "-o", "s.wav"};
    args.insert(args.end(), c.signal.begin(), c.signal.end());
    args.push_back("p.mzt");
    ASSERT_EQ(0, mcconv(args).status);
    Bytes wav = read("s.wav");
    const std::size_t from = wav.size() - static_cast<std::size_t>(c.before_end_s * 44100);
    std::fill(wav.begin() + static_cast<std::ptrdiff_t>(from), wav.begin() + static_cast<std::ptrdiff_t>(from + 882),
              '\x80');
    write("s.wav", wav);
    const CommandResult result = mcconv({"convert", "--to", "mzt", "-f", "-o", "s.mzt", "s.wav"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(error_line("s.wav", std::string("program 1 at 0:00: ") + c.reason + kHint), result.err);
  }
  // Hiss as loud as the B series' signal: whatever the hiss makes after a
  // block, the signal has no copy to speak of.
  if (!have_tool("sox")) return;
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-f", "--machine", "mz80b", "-o", "b.wav", "p.mzt"}).status);
  for (const char* level : {"0.7", "0.9"}) {  // the data block lost, then the header
    SCOPED_TRACE(level);
    ASSERT_EQ(0, host(std::string("sox -R -n -r 44100 -c 1 -b 16 n.wav synth $(soxi -D b.wav) whitenoise vol ") +
                      level + " 2>/dev/null && sox -R -m b.wav n.wav -b 16 loud.wav 2>/dev/null"));
    const CommandResult loud = mcconv({"info", "loud.wav"});
    EXPECT_NE(std::string::npos, loud.err.find("checksum wrong")) << loud.err;
    EXPECT_EQ(std::string::npos, loud.err.find("both copies")) << loud.err;
  }
}

// Two bits flipped the opposite ways in a block's first copy leave its
// count of ones, its checksum, right: the second copy, read whole with its
// checksum too, says otherwise, and the block is doubtful, not taken.
TEST_F(Sound, CopiesThatDifferBothWithTheRightChecksumAreDoubtful) {
  Bytes data;
  for (int i = 0; i < 60; ++i) data += static_cast<char>(i * 37 + 11);
  data[0] = '\x0B';
  Bytes flipped = data;
  flipped[0] = '\x85';  // 00001011 and 10000101: three ones each
  write("p.mzt", mzt_file(0x01, "TWICE" + Bytes(12, '\r'), 0x1200, 0x1200, data));
  write("q.mzt", mzt_file(0x01, "TWICE" + Bytes(12, '\r'), 0x1200, 0x1200, flipped));
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "p.mzt"}).status);
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "q.mzt"}).status);
  const Bytes good = read("p.wav"), bad = read("q.wav");
  ASSERT_EQ(good.size(), bad.size()) << "the same count of ones, the same length";
  // The first copy from q, everything from the separator on from p.
  const DataCopies copies = data_copies(read("p.mzt"));
  const auto separator = static_cast<std::size_t>(44 + (copies.first_us + copies.length_us + 2000) * 44100 / 1000000);
  write("both.wav", bad.substr(0, separator) + good.substr(separator));
  const CommandResult refused = mcconv({"convert", "--to", "mzt", "both.wav"});
  EXPECT_EQ(1, refused.status);
  EXPECT_EQ(error_line("both.wav",
                       "program 1 at 0:00: the data block's two copies differ, both with the right checksum" + kHint),
            refused.err);
  EXPECT_FALSE(exists("both.mzt"));
  const CommandResult salvaged = mcconv({"convert", "--to", "mzt", "--salvage", "both.wav"});
  EXPECT_EQ(2, salvaged.status);
  EXPECT_NE(std::string::npos, salvaged.err.find("doubtful: 0000\n")) << salvaged.err;
  // Either copy alone reads, as before.
  EXPECT_TRUE(same_bytes(as_mzt("p.mzt"), decoded("p.wav")));
  EXPECT_TRUE(same_bytes(as_mzt("q.mzt"), decoded("q.wav")));
}

TEST_F(Sound, EverySampleFormatAndChannelIsRead) {
  SKIP_WITHOUT("sox");
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "p.mzt"}).status);
  const Bytes expected = as_mzt("p.mzt");
  struct Case {
    const char* what;
    const char* sox;
  };
  const Case cases[] = {
      {"16 bits", "sox p.wav -b 16 t.wav"},
      {"24 bits", "sox p.wav -b 24 t.wav"},
      {"32 bits", "sox p.wav -b 32 t.wav"},
      {"32-bit float", "sox p.wav -e floating-point -b 32 t.wav"},
      {"64-bit float", "sox p.wav -e floating-point -b 64 t.wav"},
      {"stereo, the signal on the right",
       "sox p.wav -b 16 right.wav && sox right.wav left.wav vol 0 && sox -M left.wav right.wav -b 16 t.wav"},
      {"six channels (extensible)", "sox p.wav -b 16 -c 6 t.wav"},
      // A mono deck on a stereo line-in: mains hum on the other channel,
      // louder than the tape.
      {"stereo, 50 Hz hum at 0.9 on the left, the tape at 0.3 on the right",
       "sox p.wav -b 16 right.wav vol 0.3 && sox -n -r 44100 -b 16 -c 1 left.wav synth $(soxi -D p.wav) sine 50 "
       "vol 0.9 && sox -M left.wav right.wav -b 16 t.wav"},
      {"stereo, the tape at 0.3 on the left, 60 Hz hum at 0.9 on the right",
       "sox p.wav -b 16 left.wav vol 0.3 && sox -n -r 44100 -b 16 -c 1 right.wav synth $(soxi -D p.wav) sine 60 "
       "vol 0.9 && sox -M left.wav right.wav -b 16 t.wav"},
      {"96 kHz", "sox p.wav -b 16 t.wav rate 96000"},
      {"11.025 kHz", "sox p.wav -b 16 t.wav rate 11025"},
      {"A-law, as phones and voice recorders write", "sox p.wav -e a-law t.wav"},
      {"mu-law at 8 kHz", "sox p.wav -e u-law t.wav rate 8000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::remove((dir_ / "t.wav").c_str());
    ASSERT_EQ(0, host(c.sox));
    EXPECT_TRUE(same_bytes(expected, decoded("t.wav")));
  }
}

// --machine names a recording's family, and --salvage keeps a damaged
// program's bytes: for an input that is no recording they do nothing, and
// say so, as --channel does; --machine for the sound written, or for a
// BASIC listing's dialect, is no reading option.
TEST_F(Sound, RecordingOptionsGivenForOtherFilesAreSaidToBeIgnored) {
  write("p.mzt", small_program());
  write("hello.bas", "10 PRINT \"HI\"\n");
  struct Case {
    std::vector<std::string> args;
    std::string said;  // after "mcconv: p.mzt: warning: ", or empty: no word
  };
  const Case cases[] = {
      {{"info", "--machine", "mz80b", "p.mzt"}, "--machine mz80b ignored: an mzt file is no recording"},
      {{"list", "--machine", "mz700", "p.mzt"}, "--machine mz700 ignored: an mzt file is no recording"},
      {{"convert", "--to", "obj", "--machine", "mz80b", "-o", "m.obj", "p.mzt"},
       "--machine mz80b ignored: an mzt file is no recording"},
      {{"convert", "--to", "obj", "--salvage", "-o", "s.obj", "p.mzt"},
       "--salvage ignored: an mzt file is no recording"},
      {{"join", "--to", "mzt", "--machine", "mz700", "-o", "j.mzt", "p.mzt"},
       "--machine mz700 ignored: an mzt file is no recording"},
      {{"convert", "--to", "wav", "--machine", "mz80b", "-o", "b.wav", "p.mzt"}, ""},
      {{"join", "--to", "wav", "--machine", "mz80b", "-o", "j.wav", "p.mzt"}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + " " + c.args[2] + " " + c.args[3]);
    const CommandResult result = mcconv(c.args);
    EXPECT_EQ(c.said.empty() ? 0 : 2, result.status);
    EXPECT_EQ(c.said.empty() ? "" : error_line("p.mzt", "warning: " + c.said), result.err);
  }
  const CommandResult basic = mcconv({"convert", "--from", "basic", "--machine", "mz700", "--to", "mzt", "hello.bas"});
  EXPECT_EQ(0, basic.status) << basic.err;
  EXPECT_EQ("", basic.err);
  const CommandResult recording = mcconv({"info", "--machine", "mz80b", "b.wav"});
  EXPECT_EQ(0, recording.status);
  EXPECT_EQ("", recording.err);
}

// --channel reads the channel asked for, whatever the others hold; one the
// recording does not have is refused with the count it has, a number
// outside 1 to 8 too, and for an input that is no recording it is a
// warning, in every command that takes it.
TEST_F(Sound, TheChannelAskedForIsRead) {
  SKIP_WITHOUT("sox");
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "p.mzt"}).status);
  ASSERT_EQ(0, host("sox p.wav -b 16 right.wav vol 0.3 && sox -n -r 44100 -b 16 -c 1 left.wav synth $(soxi -D p.wav) "
                    "sine 50 vol 0.9 && sox -M left.wav right.wav -b 16 t.wav"));
  const CommandResult right = mcconv({"info", "--channel", "2", "t.wav"});
  EXPECT_EQ(0, right.status) << right.err;
  EXPECT_NE(std::string::npos, right.out.find("channel 2 of 2")) << right.out;
  const CommandResult left = mcconv({"info", "--channel", "1", "t.wav"});
  EXPECT_EQ(1, left.status);
  EXPECT_EQ(error_line("t.wav", "no tape signal found"), left.err);
  const CommandResult third = mcconv({"convert", "--to", "mzt", "--channel", "3", "t.wav"});
  EXPECT_EQ(1, third.status);
  EXPECT_EQ(error_line("t.wav", "the recording has 2 channels"), third.err);
  EXPECT_FALSE(exists("t.mzt"));
  const CommandResult mono = mcconv({"info", "--channel", "2", "p.wav"});
  EXPECT_EQ(1, mono.status);
  EXPECT_EQ(error_line("p.wav", "the recording has 1 channel"), mono.err);
  const std::vector<std::string> no_recording[] = {
      {"info", "--channel", "2", "p.mzt"},
      {"list", "--channel", "2", "p.mzt"},
      {"convert", "--to", "obj", "--channel", "2", "-o", "p.obj", "p.mzt"},
      {"join", "--to", "mzt", "--channel", "2", "-o", "j.mzt", "p.mzt", "t.wav"},
  };
  for (const auto& args : no_recording) {
    SCOPED_TRACE(args[0]);
    const CommandResult warned = mcconv(args);
    EXPECT_EQ(2, warned.status);
    EXPECT_EQ(error_line("p.mzt", "warning: --channel 2 ignored: an mzt file is no recording"), warned.err);
  }
  EXPECT_TRUE(same_bytes(small_program() + as_mzt("p.mzt"), read("j.mzt"))) << "the recording's channel 2 read";
  for (const char* bad : {"0", "9", "x", "1x"}) {
    const CommandResult refused = mcconv({"list", "--channel", bad, "t.wav"});
    EXPECT_EQ(1, refused.status) << bad;
    EXPECT_EQ(std::string("mcconv: --channel ") + bad + ": give a channel of the recording, 1 to 8\n" +
                  "Try 'mcconv list --help' for more information.\n",
              refused.err);
  }
}

TEST_F(Sound, RecordingsMadeByCastoolAreRead) {
  SKIP_WITHOUT("castool");
  SKIP_WITHOUT_REAL_FILES();
  int read = 0;
  for (const auto& entry : fs::directory_iterator(real_files() / "mzt")) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::remove((dir_ / "c.wav").c_str());
    // castool aborts on some small files: those are no test of the reader.
    if (host("castool convert mz '" + entry.path().string() + "' c.wav") != 0) continue;
    if (name == "snail_Baryon.mzt") {
      // castool writes all three records of this image as one data block,
      // longer than the header says, with a checksum a machine rejects.
      const CommandResult result = mcconv({"convert", "--to", "mzt", "c.wav"});
      EXPECT_EQ(1, result.status);
      EXPECT_EQ(error_line("c.wav", "program 1 at 0:00: data checksum wrong in both copies" + kHint), result.err);
      EXPECT_FALSE(exists("c.mzt"));
      continue;
    }
    EXPECT_TRUE(same_bytes(as_mzt(entry.path().string()), decoded("c.wav")));
    ++read;
  }
  EXPECT_GE(read, 9) << "castool made recordings of most real files";
}

// Each kind of damage a recording shows, at levels real cassettes and
// cables reach, to our signal and castool's (played at 44.1 kHz, as a
// player would).
TEST_F(Sound, WornTapesAndCheapCablesAreRead) {
  SKIP_WITHOUT("sox");
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "ours.wav", "p.mzt"}).status);
  const Bytes expected = as_mzt("p.mzt");
  std::vector<std::string> sources = {"ours.wav"};
  if (have_tool("castool") &&
      host("castool convert mz p.mzt cas4400.wav && sox cas4400.wav -b 16 theirs.wav rate 44100") == 0) {
    sources.push_back("theirs.wav");
  }
  struct Case {
    const char* what;
    const char* effect;
  };
  const Case cases[] = {
      {"30 dB quieter", "vol -30dB"},
      {"inverted", "vol -1"},
      {"a DC offset", "dcshift 0.2"},
      {"dull (low-pass 2 kHz)", "lowpass 2000"},
      {"thin (high-pass 1 kHz)", "highpass 1000"},
      {"10 % slow", "speed 0.9"},
      {"10 % fast", "speed 1.1"},
      {"20 % slow", "speed 0.8"},
      {"25 % fast (its long pulses where a short and a long meet at the usual speed)", "speed 1.25"},
      {"resampled to 22.05 kHz", "rate 22050"},
      {"slow, dull and quiet", "speed 0.93 lowpass 3000 vol -20dB"},
  };
  for (const std::string& source : sources) {
    for (const Case& c : cases) {
      SCOPED_TRACE(source + ": " + c.what);
      std::remove((dir_ / "t.wav").c_str());
      ASSERT_EQ(0, host("sox " + source + " -b 16 t.wav " + c.effect));
      EXPECT_TRUE(same_bytes(expected, decoded("t.wav")));
    }
    SCOPED_TRACE(source + ": hiss, 10 dB below the signal");
    ASSERT_EQ(0, host("sox -R -n -r 44100 -c 1 -b 16 n.wav synth $(soxi -D " + source +
                      ") whitenoise vol 0.2 && sox -R -m " + source + " n.wav -b 16 t.wav"));
    EXPECT_TRUE(same_bytes(expected, decoded("t.wav")));
  }
}

TEST_F(Sound, LossyCodingAndWowAreRead) {
  SKIP_WITHOUT("sox");
  SKIP_WITHOUT("lame");
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "p.wav", "p.mzt"}).status);
  const Bytes expected = as_mzt("p.mzt");
  for (const char* rate : {"128", "64"}) {
    SCOPED_TRACE(std::string("mp3 at ") + rate + " kbit/s");
    ASSERT_EQ(0, host(std::string("lame --quiet -b ") + rate + " p.wav t.mp3 && lame --quiet --decode t.mp3 t.wav"));
    EXPECT_TRUE(same_bytes(expected, decoded("t.wav")));
  }
  // Wow: the speed wanders by 5 % twice a second. Each output sample is
  // read from the input at a time that runs fast, then slow.
  ASSERT_EQ(0, host("sox p.wav -b 16 flat.wav"));
  const Bytes flat = read("flat.wav");
  const std::size_t frames = (flat.size() - 44) / 2;
  auto sample = [&](std::size_t i) {
    return static_cast<double>(static_cast<std::int16_t>(static_cast<unsigned char>(flat[44 + 2 * i]) |
                                                         static_cast<unsigned char>(flat[45 + 2 * i]) << 8));
  };
  Bytes wobbly;
  double position = 0;
  for (std::size_t n = 0; position + 1 < static_cast<double>(frames); ++n) {
    const auto k = static_cast<std::size_t>(position);
    const double value = sample(k) + (sample(k + 1) - sample(k)) * (position - static_cast<double>(k));
    const auto v = static_cast<std::int16_t>(std::lround(value));
    wobbly += static_cast<char>(v & 0xFF);
    wobbly += static_cast<char>((v >> 8) & 0xFF);
    position += 1 + 0.05 * std::sin(2 * 3.14159265358979 * 2.0 * static_cast<double>(n) / 44100);
  }
  write("wow.wav", riff(chunk("fmt ", fmt_body(1, 1, 44100, 16, 2)) + chunk("data", wobbly),
                        static_cast<unsigned>(wobbly.size() + 36)));
  EXPECT_TRUE(same_bytes(expected, decoded("wow.wav"))) << "wow";
}

// Silences 30 ms of each copy of the data block: in different places the
// block is rebuilt from both; in the same place it is refused, and nothing
// is written for that program.
TEST_F(Sound, CopiesDamagedInDifferentPlacesAreRebuilt) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "p.wav", "p.mzt"}).status);
  const Bytes wav = read("p.wav");
  const Bytes expected = as_mzt("p.mzt");
  // Where the data block's copies are: after the long gap, mark, header
  // block and copy, the pause, the short gap and mark; each copy then lasts
  // as long as its bytes' pulses.
  const DataCopies at = data_copies(small_program());
  const long first = at.first_us, second = at.second_us, data_us = at.length_us;
  auto silenced = [&](double in_first, double in_second) {
    Bytes damaged = wav;
    for (long start_us :
         {first + static_cast<long>(in_first * data_us), second + static_cast<long>(in_second * data_us)}) {
      const long from = start_us * 441 / 10000;
      for (long i = from; i < from + 1323; ++i) damaged[44 + static_cast<std::size_t>(i)] = '\x80';
    }
    return damaged;
  };
  write("rebuilt.wav", silenced(0.3, 0.7));
  EXPECT_TRUE(same_bytes(expected, decoded("rebuilt.wav")));
  const CommandResult info = mcconv({"info", "rebuilt.wav"});
  EXPECT_NE(std::string::npos, info.out.find("header: first copy, data: rebuilt")) << info.out;

  write("lost.wav", silenced(0.5, 0.5));
  const CommandResult result = mcconv({"convert", "--to", "mzt", "lost.wav"});
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(error_line("lost.wav", "program 1 at 0:00: data checksum wrong in both copies" + kHint), result.err);
  EXPECT_FALSE(exists("lost.mzt"));
}

// The second copy of a long block is passed over once the first has been
// read: never past the start of another program recorded over it, never
// when the first copy is damaged, and to no harm when the recording ends
// inside it.
TEST_F(Sound, ASecondCopyIsNeededOnlyWhenTheFirstIsDamaged) {
  Bytes data;
  unsigned seed = 12345;
  for (int i = 0; i < 16384; ++i) data += static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  const Bytes a = mzt_file(0x01, "LONG" + Bytes(13, '\r'), 0x1200, 0x1200, data);
  write("a.mzt", a);
  write("b.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--rate", "11025", "-o", "a.wav", "a.mzt"}).status);
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--rate", "11025", "-o", "b.wav", "b.mzt"}).status);
  const Bytes a_samples = read("a.wav").substr(44), b_samples = read("b.wav").substr(44);
  const DataCopies at = data_copies(a);
  auto sample_at = [](long us) { return static_cast<std::size_t>(us * 11025 / 1000000); };
  auto wav_of = [](const Bytes& samples) {
    return riff(chunk("fmt ", fmt_body(1, 1, 11025, 8, 1)) + chunk("data", samples),
                static_cast<unsigned>(samples.size() + 36));
  };
  const std::size_t middle_of_second = sample_at(at.second_us + at.length_us / 2);

  write("over.wav", wav_of(a_samples.substr(0, middle_of_second) + b_samples));
  const CommandResult over = mcconv({"info", "over.wav"});
  EXPECT_EQ(0, over.status) << over.err;
  EXPECT_NE(std::string::npos, over.out.find("name \"LONG\"\n  at 0:00, header: first copy, data: first copy"))
      << over.out;
  EXPECT_NE(std::string::npos, over.out.find("name \"SOUND TEST\"")) << "the program recorded over the copy";
  ASSERT_EQ(0, mcconv({"join", "--to", "mzt", "-o", "both.mzt", "over.wav"}).status);
  EXPECT_TRUE(same_bytes(as_mzt("a.mzt") + as_mzt("b.mzt"), read("both.mzt")));

  Bytes damaged = a_samples;
  const std::size_t in_first = sample_at(at.first_us + at.length_us / 3);
  for (std::size_t i = in_first; i < in_first + 400; ++i) damaged[i] = '\x80';
  write("damaged.wav", wav_of(damaged));
  EXPECT_TRUE(same_bytes(as_mzt("a.mzt"), decoded("damaged.wav")));
  EXPECT_NE(std::string::npos, mcconv({"info", "damaged.wav"}).out.find("data: second copy"));

  write("cut.wav", wav_of(a_samples.substr(0, middle_of_second)));
  EXPECT_TRUE(same_bytes(as_mzt("a.mzt"), decoded("cut.wav")));
}

// A thin cable makes each half pulse droop: the signal crosses zero well
// before it reaches the threshold on the other side, and the reader's
// pieces of the recording often end in between. A long program has many
// such places.
TEST_F(Sound, ACrossingBeforeTheEndOfAPieceOfTheRecordingIsFound) {
  SKIP_WITHOUT("sox");
  Bytes data;
  unsigned seed = 12345;
  for (int i = 0; i < 16384; ++i) data += static_cast<char>((seed = seed * 1103515245 + 12345) >> 16);
  write("long.mzt", mzt_file(0x01, "LONG" + Bytes(13, '\r'), 0x1200, 0x1200, data));
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "long.wav", "long.mzt"}).status);
  for (const char* cutoff : {"800", "1000"}) {
    SCOPED_TRACE(std::string("high-pass ") + cutoff + " Hz");
    std::remove((dir_ / "thin.wav").c_str());
    ASSERT_EQ(0, host(std::string("sox long.wav -b 16 thin.wav highpass ") + cutoff));
    EXPECT_TRUE(same_bytes(as_mzt("long.mzt"), decoded("thin.wav")));
  }
}

TEST_F(Sound, ARecordingOfSeveralProgramsListsEachWithWhereItIs) {
  write("a.mzt", small_program());
  write("b.obj", obj_file("_SOS 01 3000 3003\n", kCode));
  write("c.p6", p6_file(0x01, 0x1200, 0x1200, "GAME  ", "xyz"));
  ASSERT_EQ(0, mcconv({"join", "--to", "wav", "--rate", "22050", "-o", "tape.wav", "a.mzt", "b.obj", "c.p6"}).status);
  const CommandResult info = mcconv({"info", "--json", "tape.wav"});
  EXPECT_EQ(0, info.status) << info.err;
  const std::string a =
      "{\"file\":\"tape.wav\",\"record\":1,\"format\":\"wav\",\"attr\":1,\"dtadr\":4608,\"exadr\":4660,"
      "\"size\":85,\"present\":85,\"name\":\"SOUND "
      "TEST\",\"name_hex\":\"534F554E442054455354\",\"trailing\":0,\"attr_hex\":\"01\",\"dtadr_hex\":\"1200\",\"exadr_"
      "hex\":\"1234\",\"size_hex\":\"0055\","
      "\"content\":\"machine code\",\"at\":0.00,"
      "\"header\":\"first copy\",\"data\":\"first copy\",\"signal\":\"standard\",\"speed\":1.00}\n";
  ASSERT_GT(info.out.size(), a.size());
  EXPECT_EQ(a, info.out.substr(0, a.size()));
  EXPECT_NE(std::string::npos,
            info.out.find("\"record\":2,\"format\":\"wav\",\"attr\":1,\"dtadr\":12288,\"exadr\":12291"));
  EXPECT_NE(std::string::npos, info.out.find("\"record\":3,\"format\":\"wav\",\"attr\":1,\"dtadr\":4608"));
  // One program after another: the join of the same records as mzt, and
  // each one alone.
  ASSERT_EQ(0, mcconv({"join", "--to", "mzt", "-o", "direct.mzt", "a.mzt", "b.obj", "c.p6"}).status);
  ASSERT_EQ(0, mcconv({"join", "--to", "mzt", "-o", "back.mzt", "tape.wav"}).status);
  EXPECT_TRUE(same_bytes(read("direct.mzt"), read("back.mzt")));
  const CommandResult split = mcconv({"convert", "--to", "mzt", "--all-records", "-d", "out", "tape.wav"});
  EXPECT_EQ(0, split.status) << split.err;
  EXPECT_TRUE(same_bytes(as_mzt("b.obj"), read("out/tape-2.mzt")));
  const CommandResult first = mcconv({"convert", "--to", "mzt", "tape.wav"});
  EXPECT_EQ(2, first.status);
  EXPECT_EQ(error_line("tape.wav", "warning: 2 more records ignored; --all-records converts each"), first.err);
  EXPECT_TRUE(same_bytes(as_mzt("a.mzt"), read("tape.mzt")));
}

TEST_F(Sound, StandardOutputShortRecordsAndHeaderEdits) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "p.mzt"}).status);
  RunOptions binary;
  binary.binary_output = true;
  const CommandResult streamed = mcconv({"convert", "--to", "wav", "-o", "-", "p.mzt"}, binary);
  EXPECT_EQ(0, streamed.status);
  EXPECT_TRUE(same_bytes(read("p.wav"), streamed.out)) << "the same bytes to a pipe";

  // A short record: the warning of every conversion, and zeros in the sound.
  write("short.mzt", mzt_declaring(8, "SHORT" + Bytes(12, ' '), "abc"));
  const CommandResult short_block = mcconv({"convert", "--to", "wav", "short.mzt"});
  EXPECT_EQ(2, short_block.status);
  EXPECT_EQ(error_line("short.mzt", "warning: short data block: 3 of 8 bytes present, the missing 5 written as zeros"),
            short_block.err);
  EXPECT_TRUE(same_bytes(mzt_declaring(8, "SHORT" + Bytes(12, ' '), Bytes("abc\0\0\0\0\0", 8)), decoded("short.wav")));

  // The header block is the record's mzt header, values changed on the way.
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--exec", "1300", "-o", "edited.wav", "p.mzt"}).status);
  ASSERT_EQ(0, mcconv({"convert", "--to", "mzt", "--exec", "1300", "-o", "edited.mzt", "p.mzt"}).status);
  EXPECT_TRUE(same_bytes(read("edited.mzt"), decoded("edited.wav")));
}

TEST_F(Sound, WhatCannotBeReadIsSaid) {
  const Bytes fmt = chunk("fmt ", fmt_body(1, 1, 44100, 16, 2));
  const Bytes silence = chunk("data", Bytes(88200, '\0'));
  // 10 s of a 1 kHz square wave, 16-bit: as long as a long pulse, over
  // and over, with no short among them, no block.
  Bytes tone;
  for (std::size_t i = 0; i < 441000; ++i) tone += (i / 22) % 2 == 0 ? Bytes("\x00\x40", 2) : Bytes("\x00\xC0", 2);
  struct Case {
    const char* what;
    Bytes file;
    std::string reason;
  };
  const Case cases[] = {
      {"no data chunk", riff(fmt, 28), "WAV header makes no sense: no \"data\" chunk"},
      {"data before fmt", riff(silence + fmt, 0), "WAV header makes no sense: no \"fmt \" chunk before the data"},
      {"a chunk cut short", riff(fmt.substr(0, 12), 0), "WAV header makes no sense: a chunk cut short"},
      {"0 channels", riff(chunk("fmt ", fmt_body(1, 0, 44100, 16, 0)) + silence, 0),
       "WAV header makes no sense: 0 channels, or more than 8"},
      {"9 channels", riff(chunk("fmt ", fmt_body(1, 9, 44100, 16, 18)) + silence, 0),
       "WAV header makes no sense: 0 channels, or more than 8"},
      {"rate 0", riff(chunk("fmt ", fmt_body(1, 1, 0, 16, 2)) + silence, 0),
       "WAV header makes no sense: a sample rate outside 4000 to 192000"},
      {"12 bits", riff(chunk("fmt ", fmt_body(1, 1, 44100, 12, 2)) + silence, 0),
       "WAV header makes no sense: a sample size other than 8, 16, 24 or 32 bits (or float of 32 or 64)"},
      {"a frame of 3 bytes", riff(chunk("fmt ", fmt_body(1, 1, 44100, 16, 3)) + silence, 0),
       "WAV header makes no sense: a frame size that does not match the channels and the sample size"},
      {"IMA ADPCM", riff(chunk("fmt ", fmt_body(0x11, 1, 8000, 4, 1)) + silence, 0),
       "unsupported encoding: IMA ADPCM (WAV format 0x0011); decode it to PCM first"},
      {"an encoding without a name", riff(chunk("fmt ", fmt_body(0x1234, 1, 8000, 8, 1)) + silence, 0),
       "unsupported encoding: WAV format 0x1234; decode it to PCM first"},
      {"A-law silence", riff(chunk("fmt ", fmt_body(6, 1, 8000, 8, 1)) + chunk("data", Bytes(16000, '\xD5')), 0),
       "no tape signal found"},
      {"silence", riff(fmt + silence, 0), "no tape signal found"},
      {"a steady tone of long pulses", riff(fmt + chunk("data", tone), 0), "no tape signal found"},
      {"a data size past the end", riff(fmt + "data" + le32(0x7FFFFFFF) + Bytes(1000, '\0'), 0xFFFFFFFF),
       "no tape signal found"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    start_afresh();
    write("r.wav", c.file);
    const CommandResult result = mcconv({"convert", "--to", "mzt", "--from", "wav", "r.wav"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(error_line("r.wav", c.reason), result.err);
    EXPECT_EQ((std::set<std::string>{"r.wav"}), files());
  }

  // Cut short: the recording ends inside the data block.
  start_afresh();
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "p.mzt"}).status);
  const Bytes whole = read("p.wav");
  write("cut.wav", whole.substr(0, whole.size() - 44100 * 13 / 10));  // inside the first copy
  const CommandResult cut = mcconv({"convert", "--to", "mzt", "cut.wav"});
  EXPECT_EQ(1, cut.status);
  EXPECT_EQ(error_line("cut.wav", "program 1 at 0:00: recording cut short"), cut.err);
  EXPECT_FALSE(exists("cut.mzt"));
}

// Standard output and standard error sent to one pipe (2>&1) come in the
// order they were said: the record read first, then the program cut short.
TEST_F(Sound, RecordsAndMessagesComeInTheirOrderThroughOnePipe) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"join", "--to", "wav", "-o", "pp.wav", "p.mzt", "p.mzt"}).status);
  const Bytes whole = read("pp.wav");
  write("cut.wav", whole.substr(0, whole.size() - 44100 * 13 / 10));  // inside the second's data
  const CommandResult both = mcconv({"info", "cut.wav"}, wrapped_in({"sh", "-c", "exec \"$0\" \"$@\" 2>&1"}));
  EXPECT_EQ(1, both.status);
  const std::size_t record = both.out.find("cut.wav: record 1: wav ATTR:01h");
  const std::size_t cut = both.out.find("mcconv: cut.wav: program 2 at ");
  ASSERT_NE(std::string::npos, record) << both.out;
  ASSERT_NE(std::string::npos, cut) << both.out;
  EXPECT_LT(record, cut) << both.out;
}

// A recording that ends after a program's header, before its data: the
// programs before it are whole, and convert and list say that one is lost.
TEST_F(Sound, ARecordingThatEndsAfterAHeaderWarns) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--rate", "11025", "-o", "p.wav", "p.mzt"}).status);
  const Bytes samples = read("p.wav").substr(44);
  // The second program's sound up to 2 s before its data block: in the
  // short gap, after the header and its pause.
  const auto data_at = static_cast<std::size_t>(data_copies(small_program()).first_us * 11025 / 1000000);
  const Bytes cut = samples + samples.substr(0, data_at - 2 * 11025);
  write("cut.wav",
        riff(chunk("fmt ", fmt_body(1, 1, 11025, 8, 1)) + chunk("data", cut), static_cast<unsigned>(cut.size() + 36)));
  char second_at[48];
  std::snprintf(second_at, sizeof second_at, "%zu:%02zu", samples.size() / 11025 / 60, samples.size() / 11025 % 60);
  const std::string lost = std::string("program 2 at ") + second_at + ": recording cut short";
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {{"convert", "--to", "mzt", "cut.wav"}, 2, error_line("cut.wav", "warning: " + lost)},
      {{"list", "cut.wav"}, 2, error_line("cut.wav", "warning: " + lost)},
      {{"convert", "--to", "mzt", "--all-records", "cut.wav"}, 2, error_line("cut.wav", lost)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args.back());
    fs::remove(dir_ / "cut.mzt");
    fs::remove(dir_ / "cut-1.mzt");
    const CommandResult result = mcconv(c.args);
    EXPECT_EQ(c.status, result.status);
    EXPECT_EQ(c.err, result.err);
  }
  EXPECT_TRUE(same_bytes(small_program(), read("cut-1.mzt"))) << "the program before is whole";
}

TEST_F(Sound, SampleRatesOutsideTheRangeAreRefused) {
  write("p.mzt", small_program());
  expect_refused({
      {{"convert", "--to", "wav", "--rate", "7999", "p.mzt"},
       "mcconv: --rate 7999: not a sample rate from 8000 to 192000\n"},
      {{"convert", "--to", "wav", "--rate", "192001", "p.mzt"},
       "mcconv: --rate 192001: not a sample rate from 8000 to 192000\n"},
      {{"convert", "--to", "mzt", "--rate", "44100", "p.mzt"},
       "mcconv: --rate is the sample rate of the sound: give --to wav\n"},
      {{"info", "--rate", "44100", "p.mzt"}, "mcconv: info takes no --rate\n"},
  });
}

// Other widths than the table's: found by the reader alone, named with the
// widths its lead-in measured (within a sample's error, spread over the
// mark's pulses), and read back byte for byte at the rates recordings come
// in; widths it will not read back are warned of as they are written.
TEST_F(Sound, CustomWidthsAreFoundAndNamedAsMeasured) {
  write("p.mzt", small_program());
  const Bytes expected = as_mzt("p.mzt");
  // The last five have halves of a sample or so at the decoder's usual
  // rate, and are read at a faster one from their gap on.
  const unsigned widths[][4] = {
      {400, 400, 150, 150}, {1000, 1000, 200, 200}, {2000, 2000, 400, 400}, {300, 500, 150, 170},
      {600, 600, 200, 200}, {800, 800, 250, 250},   {400, 400, 250, 250},   {1500, 1800, 180, 220},
      {340, 340, 100, 100}, {300, 300, 90, 90},     {1000, 1000, 100, 100}, {340, 340, 130, 130},
      {600, 600, 135, 135},
  };
  for (const auto& w : widths) {
    char pulses[64];
    std::snprintf(pulses, sizeof pulses, "%u,%u,%u,%u", w[0], w[1], w[2], w[3]);
    for (const char* rate : {"22050", "44100", "48000", "96000"}) {
      SCOPED_TRACE(std::string(pulses) + " at " + rate);
      const CommandResult written =
          mcconv({"convert", "--to", "wav", "-f", "--rate", rate, "--pulses", pulses, "-o", "c.wav", "p.mzt"});
      ASSERT_GE(2, written.status) << written.err;  // the MZ-700's monitor may not read them
      EXPECT_EQ(std::string::npos, written.err.find("not read these pulses back")) << written.err;
      const CommandResult json = mcconv({"info", "--json", "c.wav"});
      ASSERT_EQ(0, json.status) << json.err;
      const std::size_t at = json.out.find("\"signal\":\"custom ");
      ASSERT_NE(std::string::npos, at) << json.out;
      unsigned measured[4] = {};
      ASSERT_EQ(4, std::sscanf(json.out.c_str() + at, "\"signal\":\"custom %u/%u/%u/%u us\"", &measured[0],
                               &measured[1], &measured[2], &measured[3]));
      // The whole pulses within a sample's error over the mark; each half
      // within a sample of the recording (the writer puts each edge on the
      // nearest one, and a mark's pulses all round alike), and against the
      // recording's mean level, which halves of unequal widths move toward
      // each other (by some 20 us at 150 and 170).
      EXPECT_NEAR(w[0] + w[1], measured[0] + measured[1], (w[0] + w[1]) / 50.0 + 8) << "the long pulse";
      EXPECT_NEAR(w[2] + w[3], measured[2] + measured[3], (w[2] + w[3]) / 50.0 + 8) << "the short pulse";
      const double sample_us = 1e6 / std::stod(rate);
      for (int i = 0; i < 4; ++i) {
        const bool equal_halves = w[i & 2] == w[(i & 2) + 1];
        EXPECT_NEAR(w[i], measured[i], w[i] / 50.0 + sample_us + (equal_halves ? 0 : 30)) << "half " << i;
      }
      const CommandResult text = mcconv({"info", "c.wav"});
      const std::string named = json.out.substr(at + 10, json.out.find('"', at + 10) - at - 10);
      EXPECT_NE(std::string::npos, text.out.find(", signal: " + named + "\n")) << text.out;
      EXPECT_TRUE(same_bytes(expected, decoded("c.wav")));
    }
  }
  // Widths the reader does not take back: halves shorter than 90 us, a
  // short pulse longer than 800 us, a long less than 1.5 shorts.
  for (const char* pulses : {"300,300,80,80", "1200,1200,450,450", "700,700,500,500"}) {
    const CommandResult written = mcconv({"convert", "--to", "wav", "-f", "--pulses", pulses, "-o", "c.wav", "p.mzt"});
    EXPECT_EQ(2, written.status) << pulses;
    EXPECT_NE(std::string::npos,
              written.err.find(std::string("mcconv: warning: --pulses ") + pulses +
                               ": mcconv will not read these pulses back: it reads halves of 90 us and more, a "
                               "short pulse of up to 800 us and a long of 1.5 shorts or more\n"))
        << written.err;
  }
}

// Pulses too fast for the decoder's usual rate (halves of 100 us are about
// a sample at 11 kHz) are read at a faster one from their gap on, and the
// usual rate comes back where no program follows: a tape of two programs
// in them reads whole, and so does one of a standard program and then one
// in them, at every rate recordings come in.
TEST_F(Sound, PulsesTooFastForTheUsualRateReadFromTheirGapOn) {
  SKIP_WITHOUT("sox");
  write("p.mzt", small_program());
  Bytes data;
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 7 + i / 256);
  write("q.mzt", mzt_file(0x01, "SECOND" + Bytes(11, '\r'), 0x2000, 0x2000, data));
  const Bytes p = as_mzt("p.mzt"), q = as_mzt("q.mzt");
  const char* const fast[] = {"--pulses", "340,340,100,100"};
  for (const char* rate : {"22050", "44100", "48000", "96000"}) {
    SCOPED_TRACE(rate);
    ASSERT_GE(2,
              mcconv({"join", "--to", "wav", "-f", "--rate", rate, fast[0], fast[1], "-o", "two.wav", "p.mzt", "q.mzt"})
                  .status);
    ASSERT_GE(2, mcconv({"convert", "--to", "wav", "-f", "--rate", rate, "-o", "s.wav", "p.mzt"}).status);
    ASSERT_GE(
        2, mcconv({"convert", "--to", "wav", "-f", "--rate", rate, fast[0], fast[1], "-o", "f.wav", "q.mzt"}).status);
    ASSERT_EQ(0, host("sox s.wav f.wav mixed.wav"));
    const CommandResult two = mcconv({"info", "two.wav"});
    EXPECT_EQ(0, two.status) << two.err;
    const std::size_t first = two.out.find("signal: custom 3");
    EXPECT_NE(std::string::npos, first) << two.out;
    EXPECT_NE(std::string::npos, two.out.find("signal: custom 3", first + 1)) << "both programs: " << two.out;
    const CommandResult mixed = mcconv({"info", "mixed.wav"});
    EXPECT_EQ(0, mixed.status) << mixed.err;
    EXPECT_NE(std::string::npos, mixed.out.find("signal: standard, speed 1.00\n")) << mixed.out;
    EXPECT_NE(std::string::npos, mixed.out.find("signal: custom 3")) << mixed.out;
    for (const std::string wav : {"two", "mixed"}) {
      SCOPED_TRACE(wav);
      fs::remove(dir_ / (wav + "-1.mzt"));
      fs::remove(dir_ / (wav + "-2.mzt"));
      const CommandResult split = mcconv({"convert", "--to", "mzt", "--all-records", wav + ".wav"});
      ASSERT_EQ(0, split.status) << split.err;
      EXPECT_TRUE(same_bytes(p, read(wav + "-1.mzt")));
      EXPECT_TRUE(same_bytes(q, read(wav + "-2.mzt")));
    }
  }
}

// Every signal of the table, read back through the damage the standard
// one survives: the rates recordings come in, either polarity, filters,
// speed, hiss and lossy coding. The filters' corners move with the signal's
// pulses (the B series' are 1.5 times as fast as the standard's, and so is
// the band they need). Reading needs no option.
TEST_F(Sound, EverySignalIsReadBackThroughWornTapesAndCheapCables) {
  SKIP_WITHOUT("sox");
  write("p.mzt", small_program());
  const Bytes expected = as_mzt("p.mzt");
  struct Signal {
    std::vector<std::string> options;
    const char* named;  // as info names it
    double short_us;    // a short pulse
  };
  const Signal signals[] = {
      {{"--machine", "mz80b"}, "mz80b", 340},
      {{"--fast"}, "fast", 504},
      {{"--machine", "mz1500", "--pulses", "420,460,200,230"}, "custom", 430},
  };
  struct Effect {
    const char* sox;  // with the corner frequency for the standard signal
    int hz;
  };
  const Effect effects[] = {
      {"rate 8000", 0},
      {"rate 11025", 0},
      {"rate 22050", 0},
      {"rate 48000", 0},
      {"rate 96000", 0},
      {"vol -1", 0},
      {"vol -30dB", 0},
      {"dcshift 0.2", 0},
      {"lowpass %d", 3000},
      {"highpass %d", 1000},
      {"speed 0.9", 0},
      {"speed 1.1", 0},
      {"speed 0.93 lowpass %d vol -20dB", 3000},
  };
  for (const Signal& signal : signals) {
    std::vector<std::string> args = {"convert", "--to", "wav", "-f", "-o", "s.wav"};
    args.insert(args.end(), signal.options.begin(), signal.options.end());
    args.push_back("p.mzt");
    ASSERT_EQ(0, mcconv(args).status) << signal.options[0];
    const CommandResult info = mcconv({"info", "s.wav"});
    const std::string custom = "custom";
    EXPECT_NE(std::string::npos,
              info.out.find(std::string("signal: ") + signal.named + (signal.named == custom ? " " : ", speed ")))
        << info.out;
    for (const Effect& effect : effects) {
      char sox[64];
      std::snprintf(sox, sizeof sox, effect.sox, static_cast<int>(effect.hz * 504 / signal.short_us));
      SCOPED_TRACE(signal.options.back() + ": " + sox);
      std::remove((dir_ / "t.wav").c_str());
      ASSERT_EQ(0, host(std::string("sox s.wav -b 16 t.wav ") + sox));
      EXPECT_TRUE(same_bytes(expected, decoded("t.wav")));
    }
    SCOPED_TRACE(signal.options.back() + ": hiss, 10 dB below the signal");
    ASSERT_EQ(0, host("sox -R -n -r 44100 -c 1 -b 16 n.wav synth $(soxi -D s.wav) whitenoise vol 0.2 && "
                      "sox -R -m s.wav n.wav -b 16 t.wav"));
    EXPECT_TRUE(same_bytes(expected, decoded("t.wav")));
    if (have_tool("lame")) {
      SCOPED_TRACE("mp3 at 128 kbit/s");
      ASSERT_EQ(0, host("lame --quiet -b 128 s.wav t.mp3 && lame --quiet --decode t.mp3 t.wav"));
      EXPECT_TRUE(same_bytes(expected, decoded("t.wav")));
    }
  }
}

// A recording of three programs whose second is damaged beyond repair: the
// other two are given by every command, with the second's error and a
// warning's status; the numbering is the recording's.
TEST_F(Sound, EveryProgramThatReadsIsGivenAfterADamagedOne) {
  write("one.obj", obj_file("_SOS 01 3000 3003\n", kCode));
  write("two.mzt", small_program());
  write("three.p6", p6_file(0x01, 0x1200, 0x1200, "GAME  ", "xyz"));
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "1.wav", "one.obj"}).status);
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "2.wav", "two.mzt"}).status);
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "3.wav", "three.p6"}).status);
  // The middle program's data block silenced for 30 ms at the same place
  // in both copies, then the three one after another.
  Bytes middle = read("2.wav").substr(44);
  const DataCopies at = data_copies(small_program());
  for (long start_us : {at.first_us + at.length_us / 2, at.second_us + at.length_us / 2}) {
    const long from = start_us * 441 / 10000;
    for (long i = from; i < from + 1323; ++i) middle[static_cast<std::size_t>(i)] = '\x80';
  }
  const Bytes data = read("1.wav").substr(44) + middle + read("3.wav").substr(44);
  write("rec.wav", riff(chunk("fmt ", fmt_body(1, 1, 44100, 8, 1)) + chunk("data", data),
                        static_cast<unsigned>(data.size() + 36)));
  const std::string lost_in_join = error_line("rec.wav", "program 2 at 0:19: data checksum wrong in both copies");
  const std::string lost = error_line("rec.wav", "program 2 at 0:19: data checksum wrong in both copies" + kHint);

  const CommandResult third = mcconv({"convert", "--to", "mzt", "--record", "3", "-o", "3.mzt", "rec.wav"});
  EXPECT_EQ(0, third.status) << third.err;
  EXPECT_TRUE(same_bytes(as_mzt("three.p6"), read("3.mzt"))) << "the third program, whether or not the second read";
  const CommandResult second = mcconv({"convert", "--to", "mzt", "--record", "2", "-o", "2.mzt", "rec.wav"});
  EXPECT_EQ(1, second.status);
  EXPECT_EQ(lost, second.err);
  EXPECT_FALSE(exists("2.mzt"));

  const CommandResult all = mcconv({"convert", "--to", "mzt", "--all-records", "-d", "out", "rec.wav"});
  EXPECT_EQ(2, all.status);
  EXPECT_EQ(lost, all.err);
  EXPECT_TRUE(same_bytes(as_mzt("one.obj"), read("out/rec-1.mzt")));
  EXPECT_FALSE(exists("out/rec-2.mzt"));
  EXPECT_TRUE(same_bytes(as_mzt("three.p6"), read("out/rec-3.mzt")));

  const CommandResult joined = mcconv({"join", "--to", "mzt", "-o", "joined.mzt", "rec.wav"});
  EXPECT_EQ(2, joined.status);
  EXPECT_EQ(lost_in_join, joined.err);
  EXPECT_TRUE(same_bytes(as_mzt("one.obj") + as_mzt("three.p6"), read("joined.mzt")));

  // Nothing to give: an error, and nothing written.
  const Bytes only = middle;
  write("lost.wav", riff(chunk("fmt ", fmt_body(1, 1, 44100, 8, 1)) + chunk("data", only),
                         static_cast<unsigned>(only.size() + 36)));
  const CommandResult none = mcconv({"convert", "--to", "mzt", "--all-records", "-d", "none", "lost.wav"});
  EXPECT_EQ(1, none.status);
  EXPECT_FALSE(exists("none/lost-1.mzt"));
  const CommandResult nothing = mcconv({"join", "--to", "mzt", "-o", "nothing.mzt", "lost.wav"});
  EXPECT_EQ(1, nothing.status);
  EXPECT_FALSE(exists("nothing.mzt"));
}

// A loader's next block: a short gap, a tape mark and a block, with no
// header before it. Listed by info with its size and checksum; given as
// its bytes by --salvage, and said otherwise.
TEST_F(Sound, ALoadersNextBlockIsListedAndItsBytesSalvaged) {
  write("one.obj", obj_file("_SOS 01 3000 3003\n", kCode));
  write("two.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "1.wav", "one.obj"}).status);
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "2.wav", "two.mzt"}).status);
  const long short_gap_us = data_copies(small_program()).first_us - 958 - 20 * 1462 - 11000 * 504;
  const Bytes data = read("1.wav").substr(44) + read("2.wav").substr(44 + short_gap_us * 441 / 10000);
  write("rec.wav", riff(chunk("fmt ", fmt_body(1, 1, 44100, 8, 1)) + chunk("data", data),
                        static_cast<unsigned>(data.size() + 36)));
  const Bytes block = small_program().substr(128);

  const CommandResult info = mcconv({"info", "rec.wav"});
  EXPECT_EQ(0, info.status) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("rec.wav: program 2 at 0:"));
  EXPECT_NE(std::string::npos, info.out.find(": a block without a header, 85 bytes, checksum right\n")) << info.out;
  const CommandResult json = mcconv({"info", "--json", "rec.wav"});
  EXPECT_NE(std::string::npos, json.out.find("\"block\":{\"size\":85,\"checksum\":\"right\"}")) << json.out;

  const CommandResult all = mcconv({"convert", "--to", "mzt", "--all-records", "-d", "out", "rec.wav"});
  EXPECT_EQ(2, all.status);
  EXPECT_NE(std::string::npos, all.err.find(": a block without a header, 85 bytes, checksum right" + kHint)) << all.err;
  EXPECT_TRUE(same_bytes(as_mzt("one.obj"), read("out/rec-1.mzt")));
  EXPECT_FALSE(exists("out/rec-2.mzt"));

  const CommandResult saved = mcconv({"convert", "--to", "mzt", "--all-records", "--salvage", "-d", "kept", "rec.wav"});
  EXPECT_EQ(2, saved.status);
  EXPECT_NE(std::string::npos, saved.err.find("; its bytes are in " + native("kept/rec-2.bin") + "\n")) << saved.err;
  EXPECT_TRUE(same_bytes(as_mzt("one.obj"), read("kept/rec-1.mzt")));
  EXPECT_TRUE(same_bytes(block, read("kept/rec-2.bin")));
}

// A recording begun inside its first program (after the header): that
// program is said, not passed over, and the next one is given.
TEST_F(Sound, AProgramBegunBeforeTheRecordingIsSaid) {
  write("one.mzt", small_program());
  write("two.p6", p6_file(0x01, 0x1200, 0x1200, "GAME  ", "xyz"));
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "1.wav", "one.mzt"}).status);
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "2.wav", "two.p6"}).status);
  // From the middle of the pause between the first program's header and
  // its data.
  const long pause_end_us = data_copies(small_program()).first_us - (11000 * 504 + 20 * 1462 + 958);
  const auto from = static_cast<std::size_t>((pause_end_us - 500000) * 441 / 10000);
  const Bytes data = read("1.wav").substr(44 + from) + read("2.wav").substr(44);
  write("late.wav", riff(chunk("fmt ", fmt_body(1, 1, 44100, 8, 1)) + chunk("data", data),
                         static_cast<unsigned>(data.size() + 36)));
  const std::string said = error_line("late.wav", "program 1 at 0:00: only its end was recorded");
  const std::string said_by_convert = error_line("late.wav", "program 1 at 0:00: only its end was recorded" + kHint);
  const CommandResult info = mcconv({"info", "late.wav"});
  EXPECT_EQ(said, info.err);
  EXPECT_NE(std::string::npos, info.out.find("record 2: wav ATTR:01h DTADR:1200h")) << info.out;
  const CommandResult all = mcconv({"convert", "--to", "mzt", "--all-records", "-d", "out", "late.wav"});
  EXPECT_EQ(2, all.status);
  EXPECT_EQ(said_by_convert, all.err);
  EXPECT_TRUE(same_bytes(as_mzt("two.p6"), read("out/late-2.mzt")));
  // Asked for the first program, the one begun before: refused, and the
  // way to the others told.
  const CommandResult first = mcconv({"convert", "--to", "mzt", "-o", "first.mzt", "late.wav"});
  EXPECT_EQ(1, first.status) << "the first program is the one begun before";
  EXPECT_EQ(said_by_convert + error_line("late.wav", "warning: 1 more record ignored; --all-records converts each"),
            first.err);
  EXPECT_FALSE(exists("first.mzt"));
  const CommandResult listed = mcconv({"list", "late.wav"});
  EXPECT_EQ(1, listed.status);
  EXPECT_EQ(said + error_line("late.wav", "warning: 1 more record not listed; --all-records lists each"), listed.err);
  EXPECT_EQ("", listed.out);
}

// A tape of three real programs as sox cuts it, from inside the first
// one's data block: that program is said (where its second copy is whole,
// its bytes are kept for --salvage), and the next ones keep their numbers.
TEST_F(CutTape, ARecordingBegunInsideTheFirstDataBlockSaysSo) {
  SKIP_WITHOUT("sox");
  SKIP_WITHOUT_REAL_FILES();
  // Where the first data block's first copy is, as the reader reports it.
  double from = 0, length = 0;
  ASSERT_TRUE(make_tape({}, from, length));
  const Bytes first = read((real_files() / "mzt" / kCutTapeNames[0]).string());
  struct Case {
    const char* where;
    double cut;              // in copies' lengths from the first copy's start
    double later;            // and seconds after that
    bool second_copy_whole;  // its bytes are given
  };
  // The separator between the copies is 256 shorts of 504 us, 0.13 s.
  const Case cases[] = {
      {"early in the first copy", 0.2, 0, true},
      {"late in the first copy", 0.9, 0, true},
      {"in the separator, 115 of its shorts left", 1, 0.071, true},
      {"in the separator, 60 of its shorts left: no separator seen", 1, 0.099, false},
      {"in the second copy", 1.5, 0, false},
  };
  const std::string said = error_line("cut.wav", "program 1 at 0:00: only its end was recorded");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    const CommandResult all = cut_and_convert(from + c.cut * length + c.later);
    EXPECT_EQ(c.second_copy_whole
                  ? error_line("cut.wav", "warning: program 1 at 0:00: only its end was recorded; its bytes are in " +
                                              native("out/cut-1.bin"))
                  : said,
              all.err);
    if (c.second_copy_whole) {
      EXPECT_TRUE(same_bytes(first.substr(128), read("out/cut-1.bin")));
    }
    EXPECT_EQ(c.second_copy_whole, exists("out/cut-1.bin"));
  }
  // Begun inside the header's first copy (at 11.4 s), its second copy with
  // 30 ms of silence in it: the data block is the first program's end, not
  // a second program.
  ASSERT_EQ(0, host("sox tape.wav a.wav trim 11.4 1.1 && sox -n -r 44100 -c 1 -b 8 -e unsigned s.wav trim 0 0.03 && "
                    "sox tape.wav b.wav trim 12.53 && sox a.wav s.wav b.wav header.wav"));
  const CommandResult header = mcconv({"info", "header.wav"});
  EXPECT_EQ(error_line("header.wav", "program 1 at 0:02: only its end was recorded"), header.err);
  EXPECT_NE(std::string::npos, header.out.find("header.wav: record 2: wav ATTR:01h DTADR:1200h EXADR:1200h SIZE:00F5h"))
      << header.out;
}

// The B series sends each block once, its pulses 340 and 680 us: to a
// reader not yet tuned to it (tuned to the standard signal's 504 us short),
// both are shorts, and a recording begun inside a data block looked like a
// gap that ran on to the next program, the first lost without a word. It
// is said, the bytes of its end kept for --salvage, the next ones read.
TEST_F(CutTape, ABSeriesRecordingBegunInsideADataBlockSaysSo) {
  SKIP_WITHOUT("sox");
  SKIP_WITHOUT_REAL_FILES();
  double from = 0, length = 0;
  ASSERT_TRUE(make_tape({"--machine", "mz80b"}, from, length));
  const Bytes data = read((real_files() / "mzt" / kCutTapeNames[0]).string()).substr(128);
  // Anywhere in it: a cut inside a byte, or the speed found there, breaks
  // the first byte or two.
  for (double cut = 0.05; cut < 0.95; cut += 0.03) {
    SCOPED_TRACE(cut);
    const CommandResult all = cut_and_convert(from + cut * length);
    EXPECT_NE(std::string::npos,
              all.err.find("only its end was recorded; its best bytes are in " + native("out/cut-1.damaged.bin")))
        << all.err;
    // The block's end: the bytes said doubtful are at its start, where the
    // cut was (at most the two a cut breaks), every other one is right.
    const Bytes end = read("out/cut-1.damaged.bin");
    ASSERT_GT(end.size(), 1u);
    ASSERT_LT(end.size(), data.size());
    std::size_t sure_from = 0;
    const std::size_t said = all.err.find("doubtful: ");
    if (said != std::string::npos) {
      unsigned first = 0, last = 0;
      const int ranges = std::sscanf(all.err.c_str() + said, "doubtful: %x-%x", &first, &last);
      ASSERT_GE(ranges, 1) << all.err;
      EXPECT_EQ(0u, first);
      EXPECT_EQ(std::string::npos, all.err.find(',', said)) << "one range";
      sure_from = (ranges == 2 ? last : first) + 1;
    } else {
      EXPECT_NE(std::string::npos, all.err.find(", none doubtful")) << all.err;
    }
    EXPECT_LE(sure_from, 2u);
    // Said at the next tape mark, the block ended before, with the program.
    const std::string report = mcconv({"info", "--json", "--report", "cut.wav"}).out;
    double block_from = 0, block_length = 0, program_end = 0;
    ASSERT_TRUE(first_data_block(report, block_from, block_length)) << report;
    ASSERT_EQ(1, std::sscanf(report.c_str() + report.find("\"end\":"), "\"end\":%lf", &program_end)) << report;
    EXPECT_LE(block_from + block_length, program_end) << report;
    EXPECT_TRUE(same_bytes(data.substr(data.size() - (end.size() - sure_from)), end.substr(sure_from)));
  }
}

// The standard signal sends each block twice: a dropout of 0.3 s anywhere
// on the tape loses no program. Those that did: over a data block's tape
// mark and the start of its first copy (the second copy, with no mark,
// was not taken), and over a copy's end, the separator and the next
// copy's start (the second copy was gathered into the first).
TEST_F(CutTape, ADropoutAnywhereInTheStandardSignalLosesNothing) {
  SKIP_WITHOUT_REAL_FILES();
  double from = 0, length = 0;
  ASSERT_TRUE(make_tape({}, from, length));
  const Bytes tape = read("tape.wav");  // 8-bit mono at 44.1 kHz, after a 44-byte header
  ASSERT_EQ(Bytes("\x01\0\x08\0data", 8), tape.substr(32, 8));
  // Every 0.71 s, 0.3 s long; then over the end of a header's first copy
  // and part of the separator, the rest of it left before the second copy.
  std::vector<std::pair<double, double>> dropouts;
  for (double at = 1; at + 1 < static_cast<double>(tape.size() - 44) / 44100; at += 0.71) dropouts.push_back({at, 0.3});
  for (const double at : {11.6, 11.7, 39.2, 39.3, 61.7, 61.8}) dropouts.push_back({at, 0.2});
  for (const auto& [seconds, long_for] : dropouts) {
    SCOPED_TRACE(seconds);
    const auto at = 44 + static_cast<std::size_t>(seconds * 44100),
               dropout = static_cast<std::size_t>(long_for * 44100);
    Bytes damaged = tape;
    damaged.replace(at, dropout, dropout, '\x80');
    write("d.wav", damaged);
    const CommandResult info = mcconv({"info", "d.wav"});
    EXPECT_EQ(0, info.status) << info.err;
    for (const char* record : {"d.wav: record 1: wav ATTR:01h DTADR:1200h EXADR:1200h SIZE:026Ch",
                               "d.wav: record 2: wav ATTR:01h DTADR:1200h EXADR:1200h SIZE:00F5h",
                               "d.wav: record 3: wav ATTR:01h DTADR:1200h EXADR:1200h SIZE:01F6h"}) {
      EXPECT_NE(std::string::npos, info.out.find(record)) << info.out;
    }
  }
}

// The B series' signal of five real programs through a band of 600 to
// 2,500 Hz, which takes most of its short pulses' 2.9 kHz away: what does
// not read is said, program by program, each with its number and where the
// clean recording has it.
TEST_F(Sound, EveryProgramOfABandLimitedBSeriesTapeIsSaid) {
  SKIP_WITHOUT("sox");
  SKIP_WITHOUT_REAL_FILES();
  std::vector<std::string> join = {"join", "--to", "wav", "--machine", "mz80b", "-o", "b.wav"};
  for (const char* name : {"snail_ram-check.mzt", "snail_8253-test.mzt", "snail_sound-test1.mzt", "snail_test-sccz.mzt",
                           "snail_memory-dirtinizer.mzt"}) {
    join.push_back((real_files() / "mzt" / name).string());
  }
  ASSERT_EQ(0, mcconv(join).status);
  std::vector<double> clean_at;
  const std::string json = mcconv({"info", "--json", "b.wav"}).out;
  for (std::size_t at = json.find("\"at\":"); at != std::string::npos; at = json.find("\"at\":", at + 1)) {
    clean_at.push_back(std::stod(json.substr(at + 5)));
  }
  ASSERT_EQ(5u, clean_at.size()) << json;
  ASSERT_EQ(0, host("sox -v 0.5 b.wav -b 16 narrow.wav sinc 600-2500"));
  const CommandResult info = mcconv({"info", "narrow.wav"});
  // Each program once, in order: a record read, or a line that says why not.
  std::vector<std::pair<int, double>> said;
  for (const std::string& stream : {info.out, info.err}) {
    for (std::size_t at = 0; at < stream.size(); at = stream.find('\n', at) + 1) {
      int number = 0;
      unsigned minutes = 0, seconds = 0;
      if (std::sscanf(stream.c_str() + at, "mcconv: narrow.wav: program %d at %u:%u", &number, &minutes, &seconds) ==
              3 ||
          std::sscanf(stream.c_str() + at, "narrow.wav: record %d: %*[^\n]\n  at %u:%u", &number, &minutes, &seconds) ==
              3) {
        said.emplace_back(number, minutes * 60.0 + seconds);
      }
      if (stream.find('\n', at) == std::string::npos) break;
    }
  }
  std::sort(said.begin(), said.end());
  ASSERT_EQ(5u, said.size()) << info.out << info.err;
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(i + 1, said[i].first);
    EXPECT_NEAR(clean_at[i], said[i].second, 1.0) << "program " << i + 1;
  }
  EXPECT_EQ(1, info.status);
}

// A program is found from its tape mark and the last few hundred shorts of
// its gap: a recording begun with 0.3 s of the long gap left, or inside the
// header's first copy, or whose short gap was cut to 0.1 s (a deck's pause
// button, an edit).
TEST_F(Sound, LateStartsAndCutGapsRead) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "p.wav", "p.mzt"}).status);
  const Bytes samples = read("p.wav").substr(44);
  const auto at = [](long us) { return static_cast<std::size_t>(us * 441 / 10000); };
  const long long_gap_end = 22000 * 504;
  const long short_gap_end = data_copies(small_program()).first_us - (20 * 1462 + 958);
  const auto wav = [&](const Bytes& data) {
    return riff(chunk("fmt ", fmt_body(1, 1, 44100, 8, 1)) + chunk("data", data),
                static_cast<unsigned>(data.size() + 36));
  };
  for (const long left_us : {500000L, 300000L}) {
    SCOPED_TRACE(std::to_string(left_us / 1000) + " ms of the long gap left");
    write("late.wav", wav(samples.substr(at(long_gap_end - left_us))));
    EXPECT_TRUE(same_bytes(as_mzt("p.mzt"), decoded("late.wav")));
  }
  // Begun inside the header's first copy: its second copy is the header.
  write("in-header.wav", wav(samples.substr(at(long_gap_end + 40 * 1462 + 958 + 300000))));
  EXPECT_TRUE(same_bytes(as_mzt("p.mzt"), decoded("in-header.wav")));
  EXPECT_NE(std::string::npos, mcconv({"info", "in-header.wav"}).out.find("header: second copy, data: first copy"));
  // The short gap: all but its last 0.1 s taken out.
  const std::size_t gap_start = at(short_gap_end - 11000 * 504), cut_to = at(short_gap_end - 100000);
  write("cut.wav", wav(samples.substr(0, gap_start) + samples.substr(cut_to)));
  EXPECT_TRUE(same_bytes(as_mzt("p.mzt"), decoded("cut.wav")));
}

// A tape of programs in different signals reads whole; a B-series tape of
// several leaves 3 s between them for the deck's program search.
TEST_F(Sound, SignalsMixAndTheBSeriesPausesBetweenPrograms) {
  write("a.mzt", small_program());
  write("b.obj", obj_file("_SOS 01 3000 3003\n", kCode));
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--machine", "mz80b", "-o", "a.wav", "a.mzt"}).status);
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--fast", "-o", "b.wav", "b.obj"}).status);
  // One after the other, as one recording: the WAV's data chunks joined.
  const Bytes a = read("a.wav"), b = read("b.wav");
  const Bytes data = a.substr(44) + b.substr(44);
  write("mixed.wav", riff(chunk("fmt ", fmt_body(1, 1, 44100, 8, 1)) + chunk("data", data),
                          static_cast<unsigned>(data.size() + 36)));
  const CommandResult info = mcconv({"info", "mixed.wav"});
  EXPECT_EQ(0, info.status) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("record 1: wav ATTR:01h DTADR:1200h"));
  EXPECT_NE(std::string::npos, info.out.find("signal: mz80b, speed 1.00"));
  EXPECT_NE(std::string::npos, info.out.find("record 2: wav ATTR:01h DTADR:3000h"));
  EXPECT_NE(std::string::npos, info.out.find("signal: fast, speed 1.00"));

  // 8 kHz is written, with the warning that the IPL will not read it.
  const CommandResult joined =
      mcconv({"join", "--to", "wav", "--machine", "mz2000", "--rate", "8000", "-o", "two.wav", "a.mzt", "b.obj"});
  ASSERT_EQ(2, joined.status);
  EXPECT_EQ("mcconv: warning: --rate 8000: the MZ-80B's IPL", joined.err.substr(0, joined.err.find(" will")));
  const Bytes two = read("two.wav");
  // The longest silence (the 8-bit level 0x80) is the 3 s between programs.
  std::size_t longest = 0, run = 0;
  for (std::size_t i = 44; i < two.size(); ++i) {
    run = static_cast<unsigned char>(two[i]) == 0x80 ? run + 1 : 0;
    if (run > longest) longest = run;
  }
  EXPECT_EQ(3u * 8000, longest);
  const CommandResult back = mcconv({"info", "--json", "two.wav"});
  EXPECT_NE(std::string::npos, back.out.find("\"record\":2,\"format\":\"wav\",\"attr\":1,\"dtadr\":12288"));
  EXPECT_NE(std::string::npos, back.out.find("\"signal\":\"mz80b\",\"speed\":1.00"));
  // A standard tape played 40 % fast has the B series' short pulse, but not
  // its long one (1.9 shorts, not 2), and no deck runs so fast: it is named
  // as measured, or after the family given.
  if (!have_tool("sox")) return;
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "std.wav", "a.mzt"}).status);
  ASSERT_EQ(0, host("sox std.wav -b 16 quick.wav speed 1.4"));
  EXPECT_NE(std::string::npos, mcconv({"info", "quick.wav"}).out.find("signal: custom 3"));
  EXPECT_NE(std::string::npos,
            mcconv({"info", "--machine", "mz700", "quick.wav"}).out.find("signal: standard, speed 1.40"));
}

// The sound is written, with a warning (status 2), where a machine will not
// read it: at a rate whose samples move a pulse's halves across a loader's
// look (what the emulated machines' tests show at 8 kHz: the Japanese
// MZ-700's and the MZ-80K's monitors, the B series, and turbo; the cases
// of each loader are rows of the table of warnings below), the whole
// message; and a turbo program outside the room of our loader.
TEST_F(Sound, WritingWarnsWhereAMachineWillNotReadTheSound) {
  write("p.mzt", small_program());
  EXPECT_EQ(
      "mcconv: warning: --rate 8000: the Japanese MZ-700's monitor (1Z-009A) will not read this sound: its "
      "edges fall on samples 125.0 us apart, which move a pulse's halves across its look at the level, 375.7 "
      "to 393.1 us after each rising edge; at 11025 it does\n",
      mcconv({"convert", "--to", "wav", "-f", "--rate", "8000", "-o", "w.wav", "p.mzt"}).err);
  // Where the loader has no room: below 1200h, or past CFFFh; the whole
  // user area is its room.
  struct Placed {
    const char* load;
    const char* lies;  // null: in the room
  };
  for (const Placed& p : {Placed{"1000", "1000h-1054h"}, Placed{"CFAC", "CFACh-D000h"}, Placed{"CFAB", nullptr}}) {
    SCOPED_TRACE(p.load);
    const CommandResult turbo =
        mcconv({"convert", "--to", "wav", "-f", "--turbo", "2", "--load", p.load, "-o", "t.wav", "p.mzt"});
    EXPECT_EQ(p.lies != nullptr ? 2 : 0, turbo.status);
    EXPECT_EQ(p.lies == nullptr ? ""
                                : error_line("p.mzt", std::string("warning: --turbo: the loader puts a program in "
                                                                  "1200h-CFFFh, and this one lies at ") +
                                                          p.lies + ": on the machine it stops with NO ROOM"),
              turbo.err);
  }
  // A BASIC program's record: our loader would jump to its execution address.
  write("basic.mzt", mzt_file(0x02, "LIST" + Bytes(13, '\r'), 0x6BCF, 0x0000, Bytes(40, '\x01')));
  const CommandResult basic = mcconv({"convert", "--to", "wav", "-f", "--turbo", "2", "-o", "b.wav", "basic.mzt"});
  EXPECT_EQ(2, basic.status);
  EXPECT_EQ(error_line("basic.mzt",
                       "warning: --turbo: attribute 02h is no machine-code program (01h), which the loader jumps to "
                       "at its execution address, 0000h; write it without --turbo for the machine's BASIC or its "
                       "own loader"),
            basic.err);
  write("low.obj", obj_file("_SOS 01 0100 0100\n", "xyz"));
  const CommandResult joined = mcconv({"join", "--to", "lep", "--turbo", "3", "-o", "j.lep", "p.mzt", "low.obj"});
  EXPECT_EQ(2, joined.status);
  EXPECT_EQ(error_line("low.obj",
                       "warning: --turbo: the loader puts a program in 1200h-CFFFh, and this one lies at "
                       "0100h-0102h: on the machine it stops with NO ROOM"),
            joined.err);
}

TEST_F(Sound, MachinesAndPulseWidthsOutsideTheTableAreRefused) {
  write("p.mzt", small_program());
  const auto bad_pulses = [](const std::string& value) {
    return "mcconv: --pulses " + value +
           ": give LONG_HIGH,LONG_LOW,SHORT_HIGH,SHORT_LOW in microseconds, each 20 to 2000, "
           "the long pulse longer than the short one\n";
  };
  expect_refused({
      {{"convert", "--to", "wav", "--machine", "zx81", "p.mzt"},
       "mcconv: unknown machine 'zx81': use mz80k, mz80a, mz700, mz800, mz1500, mz80b, mz2000 or mz2200\n"},
      {{"join", "--to", "wav", "-o", "j.wav", "--machine", "MZ700", "p.mzt"},
       "mcconv: unknown machine 'MZ700': use mz80k, mz80a, mz700, mz800, mz1500, mz80b, mz2000 or mz2200\n"},
      {{"info", "--machine", "pc6001", "p.mzt"},
       "mcconv: unknown machine 'pc6001': use mz80k, mz80a, mz700, mz800, mz1500, mz80b, mz2000 or mz2200\n"},
      {{"convert", "--to", "wav", "--machine", "mz2000", "--fast", "p.mzt"},
       "mcconv: --fast: the signal of the MZ-80B, MZ-2000, MZ-2200 has no fast layout; it is for the MZ-80K, "
       "MZ-80A, MZ-700, MZ-800, MZ-1500\n"},
      {{"convert", "--to", "mzt", "--fast", "p.mzt"},
       "mcconv: --fast, --invert and --pulses shape the sound: give --to wav, lep, l16 or l50\n"},
      {{"join", "--to", "mzt", "-o", "-", "--invert", "p.mzt"},
       "mcconv: --fast, --invert and --pulses shape the sound: give --to wav, lep, l16 or l50\n"},
      {{"convert", "--to", "wav", "--pulses", "464,494,240", "p.mzt"}, bad_pulses("464,494,240")},
      {{"convert", "--to", "wav", "--pulses", "464,494,240,2001", "p.mzt"}, bad_pulses("464,494,240,2001")},
      {{"convert", "--to", "wav", "--pulses", "200,200,300,300", "p.mzt"}, bad_pulses("200,200,300,300")},
      {{"convert", "--to", "wav", "--pulses", "464,494,240,264x", "p.mzt"}, bad_pulses("464,494,240,264x")},
  });
  // Widths a machine's monitor will not read: a warning before the sound is
  // written (status 2); widths it reads, none.
  struct Widths {
    std::vector<std::string> args;
    const char* loader;  // null: no warning
  };
  // 1000,1000,200,200 leaves its short 6.9 us past the 1Z-009A's window,
  // less than the 22.7 us by which 44.1 kHz samples move it: the rate is
  // warned of, and at 48 kHz, where they move it by 20.8, nothing.
  const Widths widths[] = {
      {{"--pulses", "400,400,150,150"}, "--pulses 400,400,150,150: the MZ-700's monitor (1Z-013A)"},
      {{"--machine", "mz700", "--pulses", "1000,1000,200,200"},
       "--rate 44100: the Japanese MZ-700's monitor (1Z-009A)"},
      {{"--machine", "mz700", "--rate", "48000", "--pulses", "1000,1000,200,200"}, nullptr},
      {{"--machine", "mz700", "--pulses", "380,400,200,230"},
       "--pulses 380,400,200,230: the Japanese MZ-700's monitor (1Z-009A)"},
      {{"--machine", "mz800", "--pulses", "360,400,200,230"},
       "--pulses 360,400,200,230: the MZ-800's monitor (1Z-013B)"},
      {{"--machine", "mz700", "--pulses", "420,460,200,230"}, nullptr},
      // The MZ-80K's and the B series' windows are assumed for the emulated
      // machines' tests, not measured: no warning for widths of the user's.
      {{"--machine", "mz80k", "--pulses", "360,400,200,230"}, nullptr},
      {{"--machine", "mz80b", "--pulses", "230,450,170,170"}, nullptr},
      // The sound's samples: a rate whose grid moves a pulse's halves
      // across a loader's look (the assumed windows count for the table's
      // own widths), our turbo loader's look included.
      {{"--rate", "8000"}, "--rate 8000: the Japanese MZ-700's monitor (1Z-009A)"},
      {{"--fast", "--rate", "8000"}, "--rate 8000: the Japanese MZ-700's monitor (1Z-009A)"},
      {{"--machine", "mz80k", "--rate", "8000"}, "--rate 8000: the MZ-80K's monitor (SP-1002)"},
      {{"--machine", "mz2000", "--rate", "8000"}, "--rate 8000: the MZ-80B's IPL"},
      {{"--turbo", "2", "--rate", "8000"}, "--rate 8000: the Japanese MZ-700's monitor (1Z-009A)"},
      {{"--turbo", "2", "--rate", "11025"}, "--rate 11025: mcconv's turbo loader"},
      {{"--turbo", "3", "--rate", "11025"}, "--rate 11025: mcconv's turbo loader"},
      {{"--machine", "mz800", "--rate", "8000"}, nullptr},
      {{"--pulses", "500,500,250,250", "--rate", "8000"}, nullptr},
      {{"--machine", "mz80b", "--rate", "22050"}, nullptr},
      {{"--rate", "11025"}, nullptr},
      {{"--turbo", "3", "--rate", "22050"}, nullptr},
      {{"--turbo", "3"}, nullptr},
      {{"--machine", "mz2200"}, nullptr},
  };
  for (const Widths& w : widths) {
    std::vector<std::string> args = {"convert", "--to", "wav", "-f", "-o", "w.wav"};
    args.insert(args.end(), w.args.begin(), w.args.end());
    args.push_back("p.mzt");
    const CommandResult result = mcconv(args);
    SCOPED_TRACE(w.args.back());
    EXPECT_EQ(w.loader != nullptr ? 2 : 0, result.status) << result.err;
    if (w.loader != nullptr) {
      EXPECT_EQ(std::string("mcconv: warning: ") + w.loader, result.err.substr(0, result.err.find(" will")));
    } else {
      EXPECT_EQ("", result.err);
    }
    EXPECT_TRUE(exists("w.wav"));
  }
  // Every machine the table names is taken, and its help says so.
  for (const char* machine : {"mz80k", "mz80a", "mz700", "mz800", "mz1500", "mz80b", "mz2000", "mz2200"}) {
    EXPECT_EQ(0, mcconv({"convert", "--to", "wav", "-f", "--machine", machine, "-o", "m.wav", "p.mzt"}).status);
    EXPECT_NE(std::string::npos, mcconv({"convert", "--help"}).out.find(machine)) << machine;
  }
  // The default is the MZ-700's signal, which is the standard one.
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-f", "-o", "default.wav", "p.mzt"}).status);
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-f", "--machine", "mz80k", "-o", "k.wav", "p.mzt"}).status);
  EXPECT_TRUE(same_bytes(read("default.wav"), read("k.wav")));
}

}  // namespace

namespace {

TEST_F(Sound, VerboseTellsTheSoundAndInfoTheChannelRead) {
  write("p.mzt", small_program());
  CommandResult result = mcconv({"convert", "-v", "--to", "wav", "--rate", "22050", "p.mzt"});
  ASSERT_EQ(0, result.status) << result.err;
  const Bytes mono = read("p.wav");
  const unsigned samples = le32_at(mono, 40);
  char tenths[32];
  std::snprintf(tenths, sizeof tenths, "%u:%02u.%u", (samples * 10 + 11025) / 22050 / 600,
                (samples * 10 + 11025) / 22050 / 10 % 60, (samples * 10 + 11025) / 22050 % 10);
  EXPECT_EQ(
      "mcconv: p.mzt -> p.wav: wav ATTR:01h DTADR:1200h EXADR:1234h SIZE:0055h\n"
      "mcconv: p.wav: " +
          std::string(tenths) + " of sound, " + std::to_string(samples) + " samples at 22050 Hz, standard signal\n",
      result.err);
  // The same sound in the second channel of three, the others silent.
  Bytes frames;
  for (unsigned i = 0; i < samples; ++i) frames += Bytes("\x80", 1) + mono[44 + i] + Bytes("\x80", 1);
  write("three.wav", riff(chunk("fmt ", fmt_body(1, 3, 22050, 8, 3)) + chunk("data", frames), 0));
  result = mcconv({"info", "three.wav"});
  EXPECT_EQ(0, result.status) << result.err;
  EXPECT_NE(std::string::npos, result.out.find("signal: standard, speed 1.00, channel 2 of 3\n")) << result.out;
  result = mcconv({"info", "--json", "three.wav"});
  EXPECT_NE(std::string::npos, result.out.find(",\"channel\":2,\"channels\":3")) << result.out;
  result = mcconv({"info", "p.wav"});
  EXPECT_EQ(std::string::npos, result.out.find("channel")) << "a mono recording has one";
}

}  // namespace

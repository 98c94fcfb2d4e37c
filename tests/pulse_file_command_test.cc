// Pulse files through the command line: convert and join write them in
// every signal, and a player written here from the format's rules (a
// signed byte a run, negative high, 00h 127 units more for the run before)
// plays them as sound that reads back as the records written (50 us units
// are for the standard signal: the B series' 170 us half is 3.4 of them).
#include "sound_fixture.h"

namespace {

using PulseFiles = Sound;

// The sound of a pulse file of `unit_us` units, as 8-bit PCM at `rate`:
// each edge at the sample nearest its time. A low run of a quarter of a
// second or more is a pause: it plays 2 ms low, the end of the pulse
// before it, and then silence, as a sound card's line at rest (a reader
// takes a long low level after a block for part of it).
Bytes played(const Bytes& file, unsigned unit_us, unsigned rate) {
  std::vector<std::pair<bool, std::uint64_t>> runs;
  for (const char c : file) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b == 0) {
      if (!runs.empty()) runs.back().second += 127;
      continue;
    }
    runs.push_back({b >= 0x80, b >= 0x80 ? 256u - b : b});
  }
  Bytes samples;
  std::uint64_t units = 0, made = 0;
  for (const auto& run : runs) {
    const std::uint64_t start = made;
    units += run.second;
    const std::uint64_t end = (units * unit_us * rate + 500000) / 1000000;
    const bool pause = !run.first && run.second * unit_us >= 250000;
    const std::uint64_t level_end = pause ? start + rate / 500 : end;
    samples.append(level_end - start, run.first ? '\xE0' : '\x20');
    samples.append(end - level_end, '\x80');
    made = end;
  }
  Bytes data = chunk("data", samples);
  if (samples.size() % 2 != 0) data += '\0';
  const Bytes chunks = chunk("fmt ", fmt_body(1, 1, rate, 8, 1)) + data;
  return riff(chunks, static_cast<unsigned>(4 + chunks.size()));
}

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
    write("played.wav", played(read("p.pulses"), c.unit, 1000000 / c.unit));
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

TEST_F(PulseFiles, AJoinWritesOnePulseFileOfEveryProgramAndL16IsANameOnly) {
  write("a.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, Bytes(300, '\x5A')));
  write("b.mzt", small_program());
  ASSERT_EQ(0, mcconv({"join", "--to", "lep", "-o", "ab.l16", "a.mzt", "b.mzt"}).status);
  write("ab.wav", played(read("ab.l16"), 16, 48000));
  EXPECT_EQ(0, mcconv({"convert", "--to", "mzt", "--record", "2", "-o", "b2.mzt", "ab.wav"}).status);
  EXPECT_TRUE(same_bytes(read("b.mzt"), read("b2.mzt")));
}

TEST_F(PulseFiles, ARateIsRefused) {
  write("p.mzt", small_program());
  expect_refused({{{"convert", "--to", "lep", "--rate", "44100", "p.mzt"},
                   "mcconv: --rate: the unit of a lep pulse file is its timing\n"}});
}

// Pulse files are written, not read: --from one is refused in every command
// that reads (it once called a reader the table does not have).
TEST_F(PulseFiles, AsASourceTheyAreRefused) {
  write("p.mzt", small_program());
  const std::string lep = "mcconv: --from lep: lep pulse files are written, not read: read the file it was made from\n";
  const std::string l50 = "mcconv: --from l50: l50 pulse files are written, not read: read the file it was made from\n";
  expect_refused({{{"info", "--from", "lep", "p.mzt"}, lep},
                  {{"convert", "--from", "l50", "--to", "wav", "-o", "z.wav", "p.mzt"}, l50},
                  {{"list", "--from", "lep", "p.mzt"}, lep},
                  {{"join", "--to", "mzt", "-o", "q.mzt", "--from", "lep", "p.mzt"}, lep}});
}

}  // namespace

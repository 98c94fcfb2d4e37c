// Turbo tapes through the command line: convert and join write them, info
// and convert read them back as the program (never the loader), and the
// choices that cannot make one are refused.
#include "sound_fixture.h"

namespace {

using Turbo = Sound;

// Past our loader's record the reader takes the sound at 44.1 kHz or more
// (the recording's rate where lower), where a 3x half pulse of 80 us is 3.5
// samples: both speeds read back at every rate a player or a phone uses.
TEST_F(Turbo, EveryRealFileRoundTripsAtTwoAndThreeTimesAndInfoNamesTheProgram) {
  SKIP_WITHOUT_REAL_FILES();
  for (const auto& entry : fs::directory_iterator(real_files() / "mzt")) {
    const std::string input = entry.path().string();
    const Bytes expected = as_mzt(input);
    for (const std::string speed : {"2", "3"}) {
      for (const char* rate : {"22050", "44100", "48000", "88200", "96000"}) {
        SCOPED_TRACE(entry.path().filename().string() + " at " + speed + "x, " + rate);
        ASSERT_GE(
            2, mcconv({"convert", "--to", "wav", "--turbo", speed, "--rate", rate, "-f", "-o", "t.wav", input}).status);
        EXPECT_TRUE(same_bytes(expected, decoded("t.wav")));
        const CommandResult info = mcconv({"info", "t.wav"});
        EXPECT_EQ(0, info.status) << info.err;
        EXPECT_NE(std::string::npos, info.out.find("signal: turbo " + speed + "x, speed 1.00")) << info.out;
        EXPECT_EQ(std::string::npos, info.out.find("record 2")) << "the loader is a record of its own: " << info.out;
      }
    }
  }
}

TEST_F(Turbo, AJoinedTapeHasOneLoaderAProgramAndReadsAsThePrograms) {
  write("a.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, Bytes(300, '\x5A')));
  write("b.mzt", small_program());
  ASSERT_EQ(0, mcconv({"join", "--to", "wav", "--turbo", "2", "-o", "ab.wav", "a.mzt", "b.mzt"}).status);
  const CommandResult info = mcconv({"info", "--json", "ab.wav"});
  EXPECT_EQ(0, info.status) << info.err;
  EXPECT_NE(std::string::npos, info.out.find("\"record\":1,")) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("\"record\":2,")) << info.out;
  EXPECT_EQ(std::string::npos, info.out.find("\"record\":3,")) << info.out;
  EXPECT_NE(std::string::npos, info.out.find("\"signal\":\"turbo 2x\"")) << info.out;
  EXPECT_EQ(0, mcconv({"convert", "--to", "mzt", "--record", "2", "-o", "b2.mzt", "ab.wav"}).status);
  EXPECT_TRUE(same_bytes(read("b.mzt"), read("b2.mzt")));
}

// The seconds of `key` in a line of info --json ("at", "end"), or -1.
double json_seconds(const std::string& line, const std::string& key) {
  const std::size_t at = line.find("\"" + key + "\":");
  return at == std::string::npos ? -1 : std::stod(line.substr(at + key.size() + 3));
}

// A joined 3x tape, as written and inverted: each program read with the
// time where its turbo part begins (after its loader's 16 s and the pause),
// and a data block that ends where the program does.
TEST_F(Turbo, AJoinedThreeTimesTapeReadsAsItsProgramsWithTheirTimes) {
  write("a.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, Bytes(300, '\x5A')));
  write("b.mzt", small_program());
  for (const char* invert : {"--turbo", "--invert"}) {
    SCOPED_TRACE(invert);
    std::vector<std::string> args = {"join", "--to", "wav", "--turbo", "3", "-f", "-o", "ab.wav", "a.mzt", "b.mzt"};
    if (std::string(invert) == "--invert") args.insert(args.begin() + 3, "--invert");
    ASSERT_EQ(0, mcconv(args).status);
    const CommandResult info = mcconv({"info", "--json", "--report", "ab.wav"});
    EXPECT_EQ(0, info.status) << info.err;
    const std::size_t second = info.out.find("\"record\":2,");
    ASSERT_NE(std::string::npos, second) << info.out;
    EXPECT_EQ(std::string::npos, info.out.find("\"record\":3,")) << info.out;
    const std::string first_line = info.out.substr(0, second), second_line = info.out.substr(second);
    for (const std::string& line : {first_line, second_line}) {
      EXPECT_NE(std::string::npos, line.find("\"signal\":\"turbo 3x\",\"speed\":1.00")) << line;
      const std::size_t block = line.find("\"data_block\":[");
      ASSERT_NE(std::string::npos, block) << line;
      const double block_end = std::stod(line.substr(line.find(',', block) + 1));
      EXPECT_LE(block_end, json_seconds(line, "end")) << "a data block past the program's end: " << line;
    }
    // The loader's record lasts 15.22 s, then 0.3 s of silence.
    EXPECT_NEAR(15.52, json_seconds(first_line, "at"), 0.02) << first_line;
    EXPECT_GT(json_seconds(second_line, "at"), json_seconds(first_line, "end") + 15) << info.out;
    EXPECT_EQ(0, mcconv({"convert", "--to", "mzt", "--record", "2", "-f", "-o", "b2.mzt", "ab.wav"}).status);
    EXPECT_TRUE(same_bytes(read("b.mzt"), read("b2.mzt")));
  }
}

// A loader with nothing after it (the recording stopped there) is said,
// where it is, and nothing is written; so is each loader of a 3x tape
// through a filter that takes away the 3x pulses (a short one is 5.7 kHz):
// no program is lost without a word, and the numbers stay the tape's.
TEST_F(Turbo, ALoaderWithNoProgramAfterItIsSaidAndNoneIsLost) {
  write("b.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--turbo", "3", "--rate", "44100", "-o", "b.wav", "b.mzt"}).status);
  // The loader and most of its pause: 15.4 s of 8-bit samples.
  write("cut.wav", read("b.wav").substr(0, 44 + 15400 * 441 / 10));
  const std::string why = ": a turbo loader of ours with no program found after it: its turbo part is cut off or lost";
  CommandResult info = mcconv({"info", "cut.wav"});
  EXPECT_EQ(1, info.status);
  EXPECT_EQ("", info.out);
  EXPECT_EQ("mcconv: cut.wav: program 1 at 0:00" + why + "\n", info.err);
  EXPECT_EQ(1, mcconv({"convert", "--to", "mzt", "--all-records", "-d", "out", "cut.wav"}).status);
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  SKIP_WITHOUT("sox");
  write("a.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, Bytes(3000, '\x5A')));
  ASSERT_EQ(0, mcconv({"join", "--to", "wav", "--turbo", "3", "-o", "ab.wav", "a.mzt", "b.mzt", "a.mzt"}).status);
  ASSERT_EQ(0, host("sox ab.wav f.wav sinc 200-5000"));
  info = mcconv({"info", "f.wav"});
  EXPECT_EQ(1, info.status);
  std::size_t at = 0;
  for (const char* program : {"1", "2", "3"}) {
    const std::string said = std::string("mcconv: f.wav: program ") + program + " at ";
    at = info.err.find(said, at);
    ASSERT_NE(std::string::npos, at) << "program " << program << " lost: " << info.err;
    EXPECT_EQ(at + said.size() + 4, info.err.find(why, at)) << info.err;  // after "M:SS"
  }
  EXPECT_EQ(std::string::npos, info.err.find("program 4")) << info.err;
}

// A turbo program whose leader and header are lost is a block without a
// header, which no header says the length of: it ends where the next
// loader's gap begins (pulses three times as long as its shorts), not with
// that loader swallowed, and the program after it is read.
TEST_F(Turbo, AHeaderlessTurboBlockEndsAtTheNextLoader) {
  write("a.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, Bytes(300, '\x5A')));
  write("b.mzt", small_program());
  ASSERT_EQ(
      0, mcconv({"join", "--to", "wav", "--turbo", "3", "--rate", "44100", "-o", "ab.wav", "a.mzt", "b.mzt"}).status);
  // 8-bit samples: 15.4 to 16.6 s (the first program's leader, tape mark
  // and header, after its loader's 15.5 s) made silent.
  Bytes wav = read("ab.wav");
  const std::size_t from = 44 + 154 * 4410, to = 44 + 166 * 4410;
  for (std::size_t i = from; i < to; ++i) wav[i] = '\x80';
  write("hurt.wav", wav);
  const CommandResult info = mcconv({"info", "hurt.wav"});
  const std::string said = "mcconv: hurt.wav: program 1 at 0:16: a block without a header, ";
  ASSERT_EQ(0u, info.err.find(said)) << info.err;
  const std::size_t bytes = std::stoul(info.err.substr(said.size()));
  EXPECT_GE(bytes, 300u);
  EXPECT_LE(bytes, 330u) << "it ran on into the next loader: " << info.err;
  EXPECT_NE(std::string::npos, info.out.find("hurt.wav: record 2: wav ATTR:01h DTADR:1200h")) << info.out;
}

// The damage a copy of a turbo tape meets on its way to a machine (a deck's
// speed, a level that pumps, a thin cable, hiss, lossy coding): read back
// byte for byte at both speeds, as the standard signal is.
TEST_F(Turbo, DamagedTurboRecordingsReadBackByteForByte) {
  SKIP_WITHOUT("sox");
  SKIP_WITHOUT("lame");
  write("p.mzt",
        mzt_file(0x01, "DAMAGE" + Bytes(11, '\r'), 0x1200, 0x1200, small_program().substr(128) + Bytes(200, '\xFF')));
  const Bytes expected = as_mzt("p.mzt");
  struct Case {
    const char* what;
    const char* command;
    const char* speeds;
  };
  const Case cases[] = {
      {"7 % slow", "sox p.wav t.wav speed 0.93", "23"},
      {"7 % fast", "sox p.wav t.wav speed 1.07", "23"},
      {"the level pumping by 90 % 8 times a second", "sox p.wav t.wav tremolo 8 90", "23"},
      {"200 Hz to 4 kHz (a 3x short pulse is 5.7 kHz)", "sox p.wav t.wav sinc 200-4000", "2"},
      {"hiss", "sox p.wav -p synth whitenoise vol 0.3 | sox -m p.wav - t.wav", "23"},
      {"mp3 at 96 kbit/s", "lame --quiet -b 96 p.wav t.mp3 && lame --quiet --decode t.mp3 t.wav", "23"},
  };
  for (const char speed : std::string("23")) {
    ASSERT_EQ(
        0, mcconv({"convert", "--to", "wav", "--turbo", std::string(1, speed), "-f", "-o", "p.wav", "p.mzt"}).status);
    for (const Case& c : cases) {
      if (std::string(c.speeds).find(speed) == std::string::npos) continue;
      SCOPED_TRACE(std::string(1, speed) + "x, " + c.what);
      ASSERT_EQ(0, host(std::string("rm -f t.wav && ") + c.command));
      EXPECT_TRUE(same_bytes(expected, decoded("t.wav")));
    }
  }
}

// The noise under a turbo program is measured in the pause before it (it
// has none of its own): the same as under the standard signal's program
// with the same hiss, and none in a clean recording.
TEST_F(Turbo, TheReportMeasuresTheNoiseInThePauseBeforeTheProgram) {
  SKIP_WITHOUT("sox");
  write("p.mzt", small_program());
  double noise[2] = {0, 0};
  for (const int turbo : {0, 1}) {
    std::vector<std::string> args = {"convert", "--to", "wav", "--rate", "88200", "-f", "-o", "p.wav", "p.mzt"};
    if (turbo == 1) args.insert(args.begin() + 3, {"--turbo", "2"});
    ASSERT_EQ(0, mcconv(args).status);
    CommandResult info = mcconv({"info", "--json", "--report", "p.wav"});
    EXPECT_EQ(std::string::npos, info.out.find("noise_db")) << "digital silence: " << info.out;
    ASSERT_EQ(0, host("sox p.wav -p synth whitenoise vol 0.02 | sox -m p.wav - n.wav"));
    info = mcconv({"info", "--json", "--report", "n.wav"});
    const std::size_t at = info.out.find("\"noise_db\":");
    ASSERT_NE(std::string::npos, at) << info.out;
    noise[turbo] = std::stod(info.out.substr(at + 11));
  }
  EXPECT_NEAR(noise[0], noise[1], 4) << "standard " << noise[0] << " dB, turbo " << noise[1] << " dB";
}

// The WAV's rate is 88.2 kHz for turbo unless --rate says otherwise.
TEST_F(Turbo, WrittenAtTwiceTheUsualRateUnlessTold) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--turbo", "3", "-o", "t.wav", "p.mzt"}).status);
  EXPECT_EQ(88200u, le32_at(read("t.wav"), 24));
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--turbo", "3", "--rate", "96000", "-o", "u.wav", "p.mzt"}).status);
  EXPECT_EQ(96000u, le32_at(read("u.wav"), 24));
}

TEST_F(Turbo, ChoicesThatMakeNoTurboTapeAreRefused) {
  write("p.mzt", small_program());
  expect_refused({
      {{"convert", "--to", "wav", "--turbo", "4", "p.mzt"},
       "mcconv: --turbo '4': give 2 or 3 (times the standard speed)\n"},
      {{"convert", "--to", "wav", "--turbo", "3", "--machine", "mz80k", "p.mzt"},
       "mcconv: --turbo 3: our loader does not run on the mz80k at that speed\n"},
      {{"join", "--to", "wav", "-o", "j.wav", "--turbo", "2", "--machine", "mz80b", "p.mzt"},
       "mcconv: --turbo 2: our loader does not run on the mz80b\n"},
      {{"convert", "--to", "wav", "--turbo", "2", "--fast", "p.mzt"},
       "mcconv: --turbo has pulses and a layout of its own: leave out --fast and --pulses\n"},
      {{"convert", "--to", "mzt", "--turbo", "2", "-o", "x.mzt", "p.mzt"},
       "mcconv: --turbo shapes the sound: give --to wav, lep, l16 or l50\n"},
  });
}

}  // namespace

// Turbo tapes through the command line: convert and join write them, info
// and convert read them back as the program (never the loader), and the
// choices that cannot make one are refused.
#include "sound_fixture.h"

namespace {

using Turbo = Sound;

// At 2 times the speed: the reader takes the sound at 11 to 22 kHz, where
// the 3 times signal's 80 us half pulse is less than a sample.
TEST_F(Turbo, EveryRealFileRoundTripsAtTwoTimesAndInfoNamesTheProgram) {
  SKIP_WITHOUT_REAL_FILES();
  for (const auto& entry : fs::directory_iterator(real_files() / "mzt")) {
    const std::string input = entry.path().string();
    const Bytes expected = as_mzt(input);
    for (const std::string speed : {"2"}) {
      for (const char* rate : {"44100", "88200"}) {
        SCOPED_TRACE(entry.path().filename().string() + " at " + speed + "x, " + rate);
        ASSERT_GE(
            2, mcconv({"convert", "--to", "wav", "--turbo", speed, "--rate", rate, "-f", "-o", "t.wav", input}).status);
        EXPECT_TRUE(same_bytes(expected, decoded("t.wav")));
        const CommandResult info = mcconv({"info", "t.wav"});
        EXPECT_EQ(0, info.status) << info.err;
        EXPECT_NE(std::string::npos, info.out.find("signal: turbo " + speed + "x, speed 1.0")) << info.out;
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

// A 3 times tape is written, not read back: each of its programs is said
// to be a loader of ours with a program after it not read, where it is,
// and nothing is written; a 2 times program beside one still reads.
TEST_F(Turbo, AThreeTimesTapeSaysWhyItsProgramsAreNotRead) {
  write("a.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, Bytes(300, '\x5A')));
  write("b.mzt", small_program());
  ASSERT_EQ(0, mcconv({"join", "--to", "wav", "--turbo", "3", "-o", "ab.wav", "a.mzt", "b.mzt"}).status);
  const CommandResult info = mcconv({"info", "ab.wav"});
  EXPECT_EQ(1, info.status);
  EXPECT_EQ("", info.out);
  const std::string why = ": a turbo loader of ours with no program read after it: at 3x the program is not read back";
  EXPECT_NE(std::string::npos, info.err.find("mcconv: ab.wav: program 1 at 0:00" + why)) << info.err;
  const std::string second = "mcconv: ab.wav: program 2 at 0:";  // then its seconds
  const std::size_t at = info.err.find(second);
  ASSERT_NE(std::string::npos, at) << info.err;
  EXPECT_EQ(at + second.size() + 2, info.err.find(why, at)) << info.err;
  EXPECT_EQ(1, mcconv({"convert", "--to", "mzt", "--all-records", "-d", "out", "ab.wav"}).status);
  EXPECT_FALSE(fs::exists(dir_ / "out"));
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--turbo", "2", "-o", "b2.wav", "b.mzt"}).status);
  const CommandResult two = mcconv({"info", "b2.wav"});
  EXPECT_EQ(0, two.status) << two.err;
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
       "mcconv: --turbo 2: our loader does not run on the mz80b at that speed\n"},
      {{"convert", "--to", "wav", "--turbo", "2", "--fast", "p.mzt"},
       "mcconv: --turbo has pulses and a layout of its own: leave out --fast and --pulses\n"},
      {{"convert", "--to", "mzt", "--turbo", "2", "-o", "x.mzt", "p.mzt"},
       "mcconv: --turbo shapes the sound: give --to wav, lep or l50\n"},
  });
}

}  // namespace

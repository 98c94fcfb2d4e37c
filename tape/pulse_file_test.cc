// The pulse file's rules on bytes: a run's sign is its level, its
// magnitude its units, and a 00h after it 127 units more.
#include "tape/pulse_file.h"

#include <gtest/gtest.h>

#include <vector>

#include "tape/riff.h"

namespace {

std::vector<unsigned char> run_bytes(bool high, std::uint64_t units) {
  std::vector<unsigned char> out(kMostRunBytes);
  out.resize(put_run(high, units, out.data()));
  return out;
}

TEST(PulseFile, ARunIsItsUnitsSignedByItsLevelAnd127MoreForEach00h) {
  struct Case {
    bool high;
    std::uint64_t units;
    std::vector<unsigned char> bytes;
  };
  const Case cases[] = {
      {true, 15, {0xF1}},   // high: negative
      {false, 17, {0x11}},  // low: positive
      {true, 1, {0xFF}},
      {false, 1, {0x01}},
      {false, 127, {0x7F}},  // the most one byte holds
      {true, 127, {0x81}},
      {false, 128, {0x01, 0x00}},  // 1, then 127 more
      {true, 254, {0x81, 0x00}},
      {false, 255, {0x01, 0x00, 0x00}},
      {false, 62500, std::vector<unsigned char>(1, 62500 % 127)},  // a second of 16 us: 492 00h's follow
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    std::vector<unsigned char> expected = c.bytes;
    if (c.units == 62500) expected.resize(1 + 62500 / 127, 0);
    EXPECT_EQ(expected, run_bytes(c.high, c.units));
  }
}

bool append(const unsigned char* bytes, std::size_t length, void* context) {
  auto& out = *static_cast<std::vector<unsigned char>*>(context);
  out.insert(out.end(), bytes, bytes + length);
  return true;
}

// A recording's samples, one a unit, as runs: its WAV header and the RIFF
// pad byte passed over, silence as low, the last run written at the end.
TEST(PulseFile, TheSamplesOfARecordingBecomeItsRuns) {
  std::vector<unsigned char> wav(kWavHeaderSize, 0x55);
  const unsigned char samples[] = {0xE0, 0xE0, 0x20, 0x20, 0x20, 0xE0, 0x20, 0x80, 0x80};
  wav.insert(wav.end(), samples, samples + sizeof samples);
  wav.push_back(0);  // the pad byte after an odd number of samples
  std::vector<unsigned char> out;
  static PulseFileSink file;
  start_pulse_file(file, sizeof samples, append, &out);
  // In pieces, as the writer hands them.
  ASSERT_TRUE(to_pulse_file(wav.data(), 30, &file));
  ASSERT_TRUE(to_pulse_file(wav.data() + 30, wav.size() - 30, &file));
  ASSERT_TRUE(finish_pulse_file(file));
  EXPECT_EQ((std::vector<unsigned char>{0xFE, 0x03, 0xFF, 0x03}), out);
}

}  // namespace

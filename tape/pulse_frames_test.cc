// A pulse file's rules as its reader plays them: a byte's sign is its
// level, its magnitude its units, a 00h 127 units more of the run before;
// and what a pulse file of a tape looks like.
#include "tape/pulse_frames.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// The frames played from `file`, as runs: "H15 L17" is 15 frames high, then
// 17 low ("R": at rest). Asked for in pieces of `piece` frames.
std::string played(const Bytes& file, unsigned unit_us, std::size_t piece = 4096) {
  ByteSource input;
  static const unsigned char kNone = 0;  // an empty file's bytes: somewhere, as a file's are
  source_from_memory(input, file.empty() ? &kNone : file.data(), file.size());
  auto frames = std::make_unique<PulseFrames>();
  start_pulse_frames(*frames, unit_us);
  std::vector<unsigned char> out;
  std::vector<unsigned char> buffer(piece);
  for (std::size_t n; (n = play_pulse_frames(*frames, input, buffer.data(), piece)) > 0;) {
    out.insert(out.end(), buffer.begin(), buffer.begin() + static_cast<long>(n));
  }
  std::string runs;
  for (std::size_t i = 0; i < out.size();) {
    std::size_t j = i;
    while (j < out.size() && out[j] == out[i]) ++j;
    const char level = out[i] == kPulseHigh ? 'H' : out[i] == kPulseLow ? 'L' : out[i] == kPulseRest ? 'R' : '?';
    runs += (runs.empty() ? "" : " ") + std::string(1, level) + std::to_string(j - i);
    i = j;
  }
  return runs;
}

TEST(PulseFrames, EachByteIsARunOfItsUnitsAtTheLevelOfItsSign) {
  struct Case {
    Bytes file;
    unsigned unit_us;
    const char* runs;
  };
  const Case cases[] = {
      {{0xF1, 0x11}, 16, "H15 L17"},                         // negative: high; positive: low
      {{0xFF, 0x01, 0x81, 0x7F}, 50, "H1 L1 H127 L41 R86"},  // the ends of one byte's magnitude
      {{0xF1, 0x00, 0x10}, 16, "H142 L16"},                  // a 00h adds 127 units to the run before it
      {{0x81, 0x00, 0x00, 0x01}, 16, "H381 L1"},
      {{0xF1, 0x10, 0xF1, 0x10}, 16, "H15 L16 H15 L16"},
      {{0xF1, 0xF1}, 16, "H30"},  // two runs of one level play as one
      // A low run longer than any half pulse (2 ms) comes to rest after
      // 2 ms and a unit: 126 units of 16 us, 41 of 50.
      {{0x10, 0x00, 0xF1}, 16, "L126 R17 H15"},
      {{0x7F, 0x00}, 50, "L41 R213"},
      // Before the first run the level is low: a 00h there is silence.
      {{0x00, 0xF1}, 16, "L126 R1 H15"},
      {{}, 16, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.runs);
    EXPECT_EQ(c.runs, played(c.file, c.unit_us));
    EXPECT_EQ(c.runs, played(c.file, c.unit_us, 1)) << "a frame at a time";
    EXPECT_EQ(c.runs, played(c.file, c.unit_us, 7));
  }
}

// A pulse file longer than the reader's buffer of bytes plays whole.
TEST(PulseFrames, AFileOfManyRunsPlaysWhole) {
  Bytes file;
  for (int i = 0; i < 40000; ++i) file.push_back(i % 2 == 0 ? 0xF1 : 0x10);
  const std::string runs = played(file, 16, 1000);
  EXPECT_EQ(0, runs.compare(0, 16, "H15 L16 H15 L16 "));
  EXPECT_EQ(40000u, static_cast<std::size_t>(std::count(runs.begin(), runs.end(), ' ') + 1));
  EXPECT_EQ(" L16", runs.substr(runs.size() - 4));
}

// Standard shorts in 16 us units (15 high, 16 low) and 50 us units (5, 5),
// a B-series gap (11, 11), turbo's (5, 5 of 16 us), custom halves of 2 ms,
// a file that starts in silence: a tape's. Text, an mzt header, random
// bytes, a high run longer than any half, runs of one sign: no tape's.
TEST(PulseFrames, ATapesRunsAlternateInLevelAndAreAsLongAsHalfPulses) {
  auto repeated = [](Bytes pattern, std::size_t length) {
    Bytes out;
    while (out.size() < length) out.insert(out.end(), pattern.begin(), pattern.end());
    out.resize(length);
    return out;
  };
  Bytes silence_first = {0x08};
  silence_first.resize(247, 0x00);
  const Bytes gap = repeated({0xF1, 0x10}, 9);
  silence_first.insert(silence_first.end(), gap.begin(), gap.end());
  Bytes random;
  unsigned seed = 1;
  for (int i = 0; i < 256; ++i)
    random.push_back(static_cast<unsigned char>((seed = seed * 1103515245u + 12345u) >> 16));
  Bytes mzt = {0x01, 'R', 'A', 'M', ' ', 'C', 'H', 'E', 'C', 'K', 0x0D};
  mzt.resize(128, 0);
  mzt[18] = 0x6C, mzt[19] = 0x02, mzt[21] = 0x12, mzt[23] = 0x12;
  const std::string text = "10 PRINT \"HELLO\"\r\n20 GOTO 10\r\n";
  // 25 halves of 16 us, too short for a tape's, in 256 runs: fewer than
  // one in ten; then 27.
  Bytes few_bad = repeated({0xF1, 0x10}, 256);
  for (std::size_t i = 0; i < 25; ++i) few_bad[i * 10] = 0xFF;
  Bytes many_bad = few_bad;
  many_bad[251] = 0x01, many_bad[253] = 0x01;
  Bytes mzt_with_code = mzt;
  for (unsigned char b :
       {0xF3, 0x21, 0x00, 0x12, 0x01, 0x6A, 0x02, 0x11, 0x00, 0x00, 0xCD, 0x09, 0x00, 0xC3, 0x00, 0x12}) {
    mzt_with_code.push_back(b);
  }
  struct Case {
    const char* what;
    Bytes bytes;
    unsigned unit_us;
    bool tape;
  };
  const Case cases[] = {
      {"standard, 16 us", repeated({0xF1, 0x10, 0xF1, 0x11}, 256), 16, true},
      {"standard, 50 us", repeated({0xFB, 0x05}, 256), 50, true},
      {"B series, 16 us", repeated({0xF5, 0x0B}, 256), 16, true},
      {"turbo, 16 us", repeated({0xFB, 0x05}, 256), 16, true},
      {"inverted", repeated({0x10, 0xF1}, 256), 16, true},
      {"2 ms halves, 16 us", repeated({0x83, 0x7D}, 256), 16, true},
      {"silence first", silence_first, 16, true},
      {"nothing", {}, 16, true},
      {"a glitch in ten runs", few_bad, 16, true},
      {"more", many_bad, 16, false},
      {"text", Bytes(text.begin(), text.end()), 16, false},
      {"an mzt header", mzt, 16, false},
      {"an mzt header and code", mzt_with_code, 16, false},
      {"random bytes", random, 16, false},
      {"high for 2.2 ms", repeated({0xD4, 0x10}, 256), 50, false},  // 44 units of 50 us
      {"high with a 00h", repeated({0xF1, 0x00}, 256), 16, false},
      {"one unit of 16 us", repeated({0xFF, 0x01}, 256), 16, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.tape, looks_like_pulse_file(c.bytes.data(), c.bytes.size(), c.unit_us)) << c.what;
  }
}

}  // namespace

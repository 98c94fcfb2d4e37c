#include "tape/decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tape/tape_test_support.h"

namespace {

bool read_whole(const std::vector<ReadProgram>& read, const std::vector<TestProgram>& programs) {
  if (read.size() != programs.size()) return false;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i].problem != TapeProblem::none || read[i].header != programs[i].header ||
        read[i].data != programs[i].data) {
      return false;
    }
  }
  return true;
}

// The same programs, whatever the pieces the recording comes in: blocks are
// counted from its start, and crossings are found across the pieces.
TEST(Decoder, PiecesOfAnyLengthReadTheSame) {
  const std::vector<TestProgram> programs = {test_program("ONE", 200, 3), test_program("TWO", 5000, 9)};
  const std::vector<std::int16_t> samples = samples_of(recording_of(programs, kStandardSignal, 22050));
  const std::vector<ReadProgram> whole = decode(samples, 22050, samples.size());
  ASSERT_TRUE(read_whole(whole, programs));
  for (const std::size_t piece : {1, 7, 1024, 16384}) {
    SCOPED_TRACE(piece);
    EXPECT_TRUE(decode(samples, 22050, piece) == whole);
  }
}

// A square wave of the signal as samples (1 high, -1 low, 0 silence from
// our WAV), scaled by `level`, moved by `offset`.
std::vector<std::int16_t> shaped(const std::vector<std::int16_t>& samples, double level, int offset) {
  std::vector<std::int16_t> out;
  for (std::int16_t s : samples) out.push_back(static_cast<std::int16_t>(std::lround(s / 24576.0 * level) + offset));
  return out;
}

TEST(Decoder, TheLevelTheOffsetAndThePolarityDoNotMatter) {
  const std::vector<TestProgram> programs = {test_program("SQUARE", 300, 1)};
  const std::vector<std::int16_t> samples = samples_of(recording_of(programs, kStandardSignal, 11025));
  struct Case {
    const char* what;
    double level;
    int offset;
  };
  const Case cases[] = {
      {"full", 30000, 0},
      {"inverted", -30000, 0},
      {"a DC offset", 10000, 12000},
      {"quiet", 40, 0},
      {"quiet, inverted and offset", -40, -3000},
  };
  for (const Case& c : cases)
    EXPECT_TRUE(read_whole(decode(shaped(samples, c.level, c.offset), 11025), programs)) << c.what;
  EXPECT_EQ(TapeProblem::no_signal, decode(std::vector<std::int16_t>(50000, 0), 11025).at(0).problem)
      << "digital silence";
}

// Each signal of the table, read back at the rates recordings come in,
// and named: its speed within a per cent of nominal. Widths of no row at a
// speed near its own read back too, named as measured.
TEST(Decoder, EveryRowIsReadBackAndNamed) {
  const std::vector<TestProgram> programs = {test_program("ROW", 700, 2), test_program("ROW TWO", 64, 8)};
  TapeSignal custom;
  ASSERT_TRUE(custom_signal(kStandardSignal, {440, 480, 200, 220}, custom));
  struct Case {
    const TapeSignal& signal;
    const char* named;
  };
  const Case cases[] = {
      {kStandardSignal, "standard"}, {kFastSignal, "fast"}, {kMz80bSignal, "mz80b"}, {custom, nullptr}};
  for (const Case& c : cases) {
    for (const unsigned rate : {8000u, 11025u, 22050u, 44100u, 48000u, 96000u}) {
      SCOPED_TRACE(std::string(c.signal.name) + " at " + std::to_string(rate));
      const std::vector<std::int16_t> samples = samples_of(recording_of(programs, c.signal, rate));
      // As the sound reader gives them: the means of 1 to 8 samples.
      unsigned factor = 1;
      while (rate / (2 * factor) >= 11025) factor *= 2;
      std::vector<std::int16_t> means;
      for (std::size_t i = 0; i + factor <= samples.size(); i += factor) {
        int sum = 0;
        for (unsigned k = 0; k < factor; ++k) sum += samples[i + k];
        means.push_back(static_cast<std::int16_t>(sum / static_cast<int>(factor)));
      }
      const std::vector<ReadProgram> read = decode(means, static_cast<double>(rate) / factor);
      ASSERT_TRUE(read_whole(read, programs));
      for (const ReadProgram& r : read) {
        double speed = 0;
        bool custom = true;
        const TapeSignal& named = signal_read(r.short_pulse_us, r.header_once, nullptr, r.widths, custom, speed);
        EXPECT_EQ(c.named == nullptr, custom);
        if (custom) continue;
        EXPECT_STREQ(c.named, named.name);
        EXPECT_NEAR(static_cast<double>(short_pulse_us(named.pulses)) / short_pulse_us(c.signal.pulses), speed, 0.01);
      }
    }
  }
}

// The B series' signal as other writers lay it out: with copies and 256
// shorts between them (a development kit's writer, at its own widths of
// 317 + 340 and 159 + 181 us), or with a gap of 10,000 shorts for the tape
// search, a tape mark of 40 and 40, and a long before the block.
TEST(Decoder, TheBSeriesSignalIsReadAsOtherWritersLayItOut) {
  const std::vector<TestProgram> programs = {test_program("OTHER", 900, 4)};
  TapeSignal kit = kStandardSignal;
  kit.name = "kit";
  kit.pulses = {317, 340, 159, 181};
  TapeSignal page = kStandardSignal;
  page.name = "page";
  page.pulses = kMz80bSignal.pulses;
  page.header.gap_shorts = 10000;
  TapeSignal once = kMz80bSignal;
  once.header.mark_shorts = once.data.mark_shorts = 40;
  once.header_end_pulse_us = 0;
  for (const TapeSignal* signal : {&kit, &page, &once}) {
    SCOPED_TRACE(signal->name);
    const std::vector<ReadProgram> read = decode(samples_of(recording_of(programs, *signal, 44100)), 44100);
    ASSERT_TRUE(read_whole(read, programs));
    double speed = 0;
    bool custom = true;
    EXPECT_STREQ("mz80b",
                 signal_read(read[0].short_pulse_us, read[0].header_once, nullptr, read[0].widths, custom, speed).name);
    EXPECT_FALSE(custom);
  }
}

// A standard tape played 40 % fast has pulses nearer the B series' than its
// own: named after the family the caller gives, the speed counted from it.
TEST(Decoder, TheFamilyGivenNamesTheSignal) {
  double speed = 0;
  bool custom = false;
  const PulseWidths none = {0, 0, 0, 0};
  EXPECT_STREQ("mz80b", signal_read(504 / 1.4, false, nullptr, none, custom, speed).name);
  EXPECT_STREQ("standard", signal_read(504 / 1.4, false, &kStandardSignal, none, custom, speed).name);
  EXPECT_NEAR(1.4, speed, 1e-9);
  EXPECT_STREQ("fast", signal_read(504 / 1.4, true, &kStandardSignal, none, custom, speed).name);
  EXPECT_STREQ("standard", signal_read(504 * 1.02, false, nullptr, none, custom, speed).name) << "an MZ-800's tape";
  EXPECT_NEAR(1 / 1.02, speed, 1e-9);
}

// Widths measured in the lead-in that are a signal of the family at a
// speed read for it are named after it; others are custom, whatever the
// family given, at speed 1 (they are their own nominal).
TEST(Decoder, WidthsOfNoSignalOfTheFamilyAreCustom) {
  struct Case {
    PulseWidths widths;
    const TapeSignal* family;
    const char* named;  // null: custom
  };
  const Case cases[] = {
      {{464, 494, 240, 264}, nullptr, "standard"},
      {{420, 460, 200, 230}, nullptr, nullptr},              // 2.05 shorts a long: 8 % off 1.9
      {{420, 460, 200, 230}, &kStandardSignal, "standard"},  // within 12 % of the family given
      {{317, 340, 159, 181}, nullptr, "mz80b"},              // 3.4 % off the B series' 2 shorts
      {{800, 800, 400, 400}, nullptr, nullptr},              // 5 % off 1.9, and a standard tape at 0.63
      {{420, 420, 200, 200}, nullptr, nullptr},              // 5 % off the B series' 2
      {{455, 455, 227, 227}, nullptr, nullptr},              // castool's: the B series' 2 shorts, at 0.75
      {{418, 445, 216, 238}, nullptr, "standard"},           // a standard tape 10 % fast
      {{557, 593, 288, 317}, nullptr, nullptr},              // and 17 % slow: no deck's speed
      {{340, 340, 170, 170}, nullptr, "mz80b"},
      {{340, 340, 170, 170}, &kStandardSignal, "standard"},
      {{400, 400, 150, 150}, nullptr, nullptr},
      {{400, 400, 150, 150}, &kStandardSignal, nullptr},
      {{1000, 1000, 200, 200}, nullptr, nullptr},
      {{400, 400, 250, 250}, nullptr, nullptr},
      {{200, 200, 100, 100}, nullptr, nullptr},  // the B series' ratio, 1.7 times faster than it reads
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.widths.long_high_us * 1000 + c.widths.short_high_us);
    double speed = 0;
    bool custom = false;
    const TapeSignal& named = signal_read(short_pulse_us(c.widths), false, c.family, c.widths, custom, speed);
    EXPECT_EQ(c.named == nullptr, custom);
    if (c.named != nullptr) {
      EXPECT_STREQ(c.named, named.name);
    } else {
      EXPECT_EQ(1.0, speed);
    }
  }
}

// The pulses of the blocks are what the pulse widths count: hiss in the
// pauses (before the first gap, between the header and the data) adds
// none, however many pulses of every width it makes there.
TEST(Decoder, PulseWidthsCountThePulsesInsideBlocksOnly) {
  const std::vector<TestProgram> programs = {test_program("ONE", 300, 5)};
  std::vector<std::int16_t> clean(22050, 0);  // a second of silence first
  const std::vector<std::int16_t> sound = samples_of(recording_of(programs, kStandardSignal, 22050));
  clean.insert(clean.end(), sound.begin(), sound.end());
  std::vector<std::int16_t> hissed = clean;
  std::uint32_t noise = 12345;
  for (std::int16_t& sample : hissed) {
    noise = noise * 1103515245u + 12345u;
    if (sample == 0) sample = static_cast<std::int16_t>(static_cast<int>(noise >> 16 & 0x3FFF) - 0x2000);
  }
  std::uint64_t counted[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::int16_t>& samples = i == 0 ? clean : hissed;
    auto decoder = std::make_unique<TapeDecoder>();
    auto trace = std::make_unique<LevelTrace>();
    start_decoding(*decoder, 22050, decoder_kernels());
    start_trace(*trace, 1e6 * kSampleBlock / 22050);
    decoder->trace = trace.get();
    std::size_t used = 0;
    int read = 0;
    while (used < samples.size()) {
      used += feed_samples(*decoder, samples.data() + used, samples.size() - used);
      take_too_fast_tone(*decoder);  // read on at this rate
      for (; ready_program(*decoder) != nullptr; drop_program(*decoder))
        read += ready_program(*decoder)->problem == TapeProblem::none;
    }
    finish_decoding(*decoder);
    for (; ready_program(*decoder) != nullptr; drop_program(*decoder))
      read += ready_program(*decoder)->problem == TapeProblem::none;
    ASSERT_EQ(1, read) << (i == 0 ? "clean" : "hissed");
    for (std::uint32_t width : trace->widths) counted[i] += width;
  }
  // The header's first copy and the data's, 9 pulses a byte with the
  // checksum, and the longs around them; the second copies are passed over.
  EXPECT_GE(counted[0], 9u * (128 + 2 + 300 + 2));
  EXPECT_LE(counted[1], counted[0] + counted[0] / 100) << "the hiss adds pulses";
}

}  // namespace

#include "tape/signal_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tape/tape_test_support.h"

namespace {

// A stretch of the sound: `count` pulses of one kind in a row (S short, L
// long, E the 1 ms pulse after a B-series header), or Q: a silence of
// `count` microseconds.
struct Stretch {
  char kind;
  long count;
};

std::string text_of(const std::vector<Stretch>& stretches) {
  std::string text;
  for (const Stretch& s : stretches) text += s.kind + std::to_string(s.count) + " ";
  return text;
}

void add(std::vector<Stretch>& out, char kind, long count) {
  if (count == 0) return;
  if (!out.empty() && out.back().kind == kind && kind != 'Q') {
    out.back().count += count;
  } else {
    out.push_back({kind, count});
  }
}

// A block as the tape carries it: each byte and then the checksum's two,
// high first, as a long and 8 bits, most significant first.
void add_block(std::vector<Stretch>& out, const ByteVector& bytes) {
  for (unsigned char b : with_checksum(bytes)) {
    add(out, 'L', 1);
    for (int bit = 7; bit >= 0; --bit) add(out, (b >> bit & 1) != 0 ? 'L' : 'S', 1);
  }
}

std::uint64_t le32_at(const ByteVector& bytes, std::size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<std::uint64_t>(bytes[at + 3]) << 24;
}

// The stretches of one of our WAV files, each pulse's high and low checked
// against `widths` (and the 1 ms pulse): within one sample of them.
std::vector<Stretch> stretches_of(const ByteVector& wav, unsigned rate, const PulseWidths& widths) {
  std::vector<Stretch> out;
  const double us_per_sample = 1e6 / rate;
  auto near = [&](std::size_t samples, unsigned us) {
    return std::fabs(samples * us_per_sample - us) <= us_per_sample;
  };
  std::size_t i = kWavHeaderSize;
  // The samples: the data chunk's size says how many (a pad byte may follow).
  const std::size_t end =
      kWavHeaderSize + (wav[40] | wav[41] << 8 | wav[42] << 16 | static_cast<std::size_t>(wav[43]) << 24);
  auto run = [&](unsigned char level) {
    std::size_t n = 0;
    while (i < end && wav[i] == level) ++i, ++n;
    return n;
  };
  while (i < end) {
    if (wav[i] == 0x80) {
      add(out, 'Q', std::lround(static_cast<double>(run(0x80)) * us_per_sample / 1000) * 1000);
      continue;
    }
    const std::size_t high = run(0xE0), low = run(0x20);
    if (near(high, widths.long_high_us) && near(low, widths.long_low_us)) {
      add(out, 'L', 1);
    } else if (near(high, widths.short_high_us) && near(low, widths.short_low_us)) {
      add(out, 'S', 1);
    } else if (near(high, 1000) && near(low, 1000)) {
      add(out, 'E', 1);
    } else {
      ADD_FAILURE() << "a pulse of " << high << " samples high and " << low << " low at byte " << i;
      return out;
    }
  }
  return out;
}

// The layouts of tape-signal.md, one program each.
std::vector<Stretch> standard_layout(const TestProgram& p, long long_gap, long short_gap, bool copies) {
  std::vector<Stretch> s;
  add(s, 'S', long_gap), add(s, 'L', 40), add(s, 'S', 40), add(s, 'L', 1);
  add_block(s, p.header), add(s, 'L', 1);
  if (copies) add(s, 'S', 256), add_block(s, p.header), add(s, 'L', 1);
  add(s, 'Q', 1000000);
  add(s, 'S', short_gap), add(s, 'L', 20), add(s, 'S', 20), add(s, 'L', 1);
  add_block(s, p.data), add(s, 'L', 1);
  if (copies) add(s, 'S', 256), add_block(s, p.data), add(s, 'L', 1);
  return s;
}

std::vector<Stretch> mz80b_layout(const TestProgram& p) {
  std::vector<Stretch> s;
  add(s, 'S', 22000), add(s, 'L', 40), add(s, 'S', 41);
  add_block(s, p.header), add(s, 'L', 1), add(s, 'E', 1), add(s, 'Q', 1000000);
  add(s, 'S', 11000), add(s, 'L', 20), add(s, 'S', 21);
  add_block(s, p.data), add(s, 'L', 1);
  return s;
}

TEST(SignalWriter, EveryRowWritesItsLayoutAndItsPulseWidths) {
  const TestProgram a = test_program("FIRST", 300, 11), b = test_program("SECOND", 77, 5);
  TapeSignal custom;
  ASSERT_TRUE(custom_signal(kStandardSignal, {420, 450, 210, 230}, custom));
  struct Case {
    const TapeSignal& signal;
    std::vector<Stretch> (*layout)(const TestProgram&);
    long pause_us;  // between programs
  };
  const Case cases[] = {
      {kStandardSignal, [](const TestProgram& p) { return standard_layout(p, 22000, 11000, true); }, 0},
      {kFastSignal, [](const TestProgram& p) { return standard_layout(p, 4000, 5000, false); }, 0},
      {kMz80bSignal, mz80b_layout, 3000000},
      {custom, [](const TestProgram& p) { return standard_layout(p, 22000, 11000, true); }, 0},
  };
  for (const Case& c : cases) {
    for (const unsigned rate : {44100u, 48000u}) {
      SCOPED_TRACE(std::string(c.signal.name) + " at " + std::to_string(rate));
      const ByteVector wav = recording_of({a, b}, c.signal, rate);
      std::vector<Stretch> expected = c.layout(a);
      if (c.pause_us > 0) add(expected, 'Q', c.pause_us);
      for (const Stretch& s : c.layout(b)) add(expected, s.kind, s.count);
      add(expected, 'Q', 500000);  // the trailing silence
      EXPECT_EQ(text_of(expected), text_of(stretches_of(wav, rate, c.signal.pulses)));
      // The header's sizes, known before the first sample, are the file's:
      // the samples, a pad byte of 0 after an odd number of them, and the
      // RIFF size counting it.
      std::vector<TapeProgram> list = {{a.header.data(), a.data.data(), a.data.size()},
                                       {b.header.data(), b.data.data(), b.data.size()}};
      const std::uint64_t samples = recording_samples(c.signal, list.data(), list.size(), rate);
      EXPECT_EQ(wav.size() - kWavHeaderSize, samples + (samples & 1));
      if ((samples & 1) != 0) {
        EXPECT_EQ(0, wav.back());
      }
      EXPECT_EQ(wav.size() - 8, le32_at(wav, 4));
      EXPECT_EQ(samples, le32_at(wav, 40));
    }
  }
}

std::uint64_t fnv1a(const ByteVector& bytes) {
  std::uint64_t hash = 0xcbf29ce484222325u;
  for (unsigned char b : bytes) hash = (hash ^ b) * 0x100000001b3u;
  return hash;
}

// The standard signal's WAVs, byte for byte as the tool wrote them before
// the signals became a table (checksums of those files).
TEST(SignalWriter, TheStandardSignalIsWrittenAsItAlwaysWas) {
  TestProgram hello = test_program("HELLO", 300, 11);
  struct Case {
    unsigned rate;
    int programs;
    std::size_t length;
    std::uint64_t fnv;
  };
  const Case cases[] = {
      {44100, 1, 1056232, 0x4f3c97a6c2009735u},
      {8000, 1, 191643, 0xd537e3b7485570efu},
      {48000, 2, 2275230, 0x2d46dd49e80074bdu},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    const ByteVector wav = recording_of(std::vector<TestProgram>(c.programs, hello), kStandardSignal, c.rate);
    // As it was before the pad byte after an odd number of samples.
    ByteVector samples_as_before = wav;
    if ((le32_at(wav, 40) & 1) != 0) {
      samples_as_before.pop_back();
      samples_as_before[4] = static_cast<unsigned char>(samples_as_before[4] - 1);  // the RIFF size, low byte
    }
    EXPECT_EQ(c.length, samples_as_before.size());
    EXPECT_EQ(c.fnv, fnv1a(samples_as_before));
  }
}

TEST(SignalWriter, CustomWidthsOutsideTheLimitsAreRefused) {
  TapeSignal out = kMz80bSignal;
  struct Case {
    PulseWidths widths;
    bool taken;
  };
  const Case cases[] = {
      {{464, 494, 240, 264}, true},   {{20, 2000, 20, 20}, true},    {{19, 494, 240, 264}, false},
      {{464, 2001, 240, 264}, false}, {{240, 264, 464, 494}, false}, {{300, 300, 300, 300}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.taken, custom_signal(kFastSignal, c.widths, out))
        << c.widths.long_high_us << "," << c.widths.long_low_us;
  }
  // The layout is the base row's; only the widths and the name change.
  ASSERT_TRUE(custom_signal(kFastSignal, {500, 500, 250, 250}, out));
  EXPECT_STREQ("custom", out.name);
  EXPECT_FALSE(out.copies);
  EXPECT_EQ(4000u, out.header.gap_shorts);
  EXPECT_EQ(250u, out.pulses.short_low_us);
}

}  // namespace

// A player takes the sound a piece at a time: the pieces, back to back, are
// the file written whole, in every signal, and each piece stops soon after
// the sample asked for (within a byte's pulses), wherever that falls: in a
// lead-in, a block, a checksum, a pause or the trailing silence.
TEST(SignalWriter, TheSoundMadeInPiecesIsTheSoundMadeWhole) {
  const std::vector<TestProgram> programs = {test_program("ONE", 40, 3), test_program("TWO", 1, 5)};
  std::vector<TapeProgram> list;
  for (const TestProgram& p : programs) list.push_back({p.header.data(), p.data.data(), p.data.size()});
  for (const TapeSignal* signal : {&kStandardSignal, &kMz80bSignal, &kFastSignal}) {
    for (const std::uint64_t step : {1u, 77u, 4000u, 96000u}) {
      SCOPED_TRACE(std::string(signal->name) + " in pieces of " + std::to_string(step));
      const unsigned rate = 8000;
      const ByteVector whole = recording_of(programs, *signal, rate);
      ByteVector pieces;
      auto writer = std::make_unique<SignalWriter>();
      ASSERT_EQ(Recorded::whole,
                start_recording(*writer, *signal, list.data(), list.size(), rate, append_bytes, &pieces));
      const std::uint64_t longest_byte = 9 * (long_pulse_us(signal->pulses) * rate / 1000000 + 1);
      std::uint64_t until = 0;
      bool done = false;
      while (!done) {
        until += step;
        done = write_samples(*writer, until);
        const std::uint64_t made = pieces.size() - kWavHeaderSize;
        if (!done) {
          EXPECT_GE(made, until);
          EXPECT_LE(made, until + longest_byte);
        }
      }
      EXPECT_EQ(writer->samples, le32_at(whole, 40));
      EXPECT_TRUE(pieces == whole);
    }
  }
}

namespace {

// The widths of the pulses a recording holds, as a loader meets them: the
// shortest high half of a long, the longest of a short, and the shortest
// short from its rise to the next, in microseconds. A pulse is long or
// short by its length from rise to rise (which the grid moves by a sample
// at most, less than the two differ by in every case below).
struct MetWidths {
  double long_high = 1e9, short_high = 0, short_whole = 1e9;
};

MetWidths met_widths(const std::vector<std::int16_t>& samples, unsigned rate, const PulseWidths& nominal) {
  MetWidths met;
  const double sample_us = 1e6 / rate;
  const double middle = (long_pulse_us(nominal) + short_pulse_us(nominal)) / 2.0;
  constexpr std::size_t kNone = ~std::size_t{0};
  std::size_t rise = kNone, fall = kNone;  // of the pulse going on, none before the first rise
  bool high = !samples.empty() && samples[0] > 0;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const bool now = samples[i] > 0;
    if (now == high) continue;
    high = now;
    if (!now) {
      fall = i;
      continue;
    }
    if (rise != kNone && fall != kNone && fall > rise) {
      const double whole = (i - rise) * sample_us, high_us = (fall - rise) * sample_us;
      if (whole > middle) met.long_high = std::min(met.long_high, high_us);
      if (whole < middle) met.short_high = std::max(met.short_high, high_us);
      if (whole < middle) met.short_whole = std::min(met.short_whole, whole);
    }
    rise = i;
  }
  return met;
}

}  // namespace

// A loader's window against the sound as written: each edge on the nearest
// sample moves a half by up to a sample, and window_reads says so of the
// widths the writer's samples really hold. The machines' bench shows the
// same at 8 kHz (tests/machines/machine_cases.cc): the 1Z-009A and the
// MZ-80K's SP-1002 miss the standard signal's long pulses, the B series'
// IPL all of its pulses; 500/500/250/250, whole multiples of 125 us, read
// everywhere. Our turbo loader misses its pulses at 11 kHz (at 8 kHz a half
// of 120 us can vanish, and no width is left to measure).
TEST(SignalWriter, TheSamplesGridIsWhatTheReadWindowsMeet) {
  const std::vector<TestProgram> programs = {test_program("GRID", 200, 9)};
  TapeSignal even;
  ASSERT_TRUE(custom_signal(kStandardSignal, {500, 500, 250, 250}, even));
  std::size_t count = 0;
  const ReadWindow* windows = read_windows(count);
  const ReadWindow turbo2 = turbo_read_window(*kTurbo2Signal.turbo), turbo3 = turbo_read_window(*kTurbo3Signal.turbo);
  struct Case {
    const TapeSignal& signal;
    unsigned rate;
    const char* unread;  // the roms of the windows that miss it, in table order
  };
  const Case cases[] = {
      {kStandardSignal, 8000, "1Z-009A SP-1002"},
      {kStandardSignal, 11025, ""},
      {kStandardSignal, 44100, ""},
      {kMz80bSignal, 8000, "IPL"},
      {kMz80bSignal, 22050, ""},
      {kMz80bSignal, 96000, ""},
      {even, 8000, ""},
      {kTurbo2Signal, 8000, "turbo"},
      {kTurbo2Signal, 11025, "turbo"},
      {kTurbo2Signal, 44100, ""},
      {kTurbo3Signal, 11025, "turbo"},
      {kTurbo3Signal, 22050, ""},
      {kTurbo3Signal, 88200, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.signal.name) + " at " + std::to_string(c.rate));
    // The turbo part alone: its pulses, in the standard layout.
    TapeSignal written = c.signal;
    written.turbo = nullptr;
    const MetWidths met = met_widths(samples_of(recording_of(programs, written, c.rate)), c.rate, c.signal.pulses);
    std::string unread;
    const auto look_at = [&](const ReadWindow& w) {
      const bool reads = met.long_high > w.to_us && met.short_high < w.from_us && met.short_whole > w.to_us;
      EXPECT_EQ(reads, window_reads(w, c.signal.pulses, c.rate)) << w.rom;
      if (!reads) unread += std::string(unread.empty() ? "" : " ") + w.rom;
    };
    if (c.signal.turbo != nullptr) {
      look_at(c.signal.turbo == kTurbo2Signal.turbo ? turbo2 : turbo3);
    } else {
      for (std::size_t i = 0; i < count; ++i) {
        if ((find_machine(windows[i].machine)->signal == &kMz80bSignal) == (&c.signal == &kMz80bSignal)) {
          look_at(windows[i]);
        }
      }
    }
    EXPECT_EQ(c.unread, unread);
  }
}

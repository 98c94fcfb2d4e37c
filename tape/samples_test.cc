#include "tape/samples.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

void put(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

// A sample format as a WAV file's fmt chunk gives it.
struct SampleFormat {
  const char* what;
  unsigned coding, bits;
};

// One sample of value `v` (a multiple of 256, so that every format holds
// it exactly) in `format`.
void put_sample(Bytes& out, const SampleFormat& format, int v) {
  if (format.coding == 3 && format.bits == 32) {
    const float f = static_cast<float>(v) / 32768;
    std::uint32_t raw;
    std::memcpy(&raw, &f, sizeof raw);
    put(out, raw, 4);
  } else if (format.coding == 3) {
    const double d = static_cast<double>(v) / 32768;
    std::uint64_t raw;
    std::memcpy(&raw, &d, sizeof raw);
    put(out, raw, 8);
  } else if (format.bits == 8) {
    out.push_back(static_cast<unsigned char>(v / 256 + 128));
  } else {
    put(out, static_cast<std::uint64_t>(static_cast<std::int64_t>(v) * (std::int64_t{1} << (format.bits - 16))),
        format.bits / 8);
  }
}

// A WAV file in memory: `values` on channel `channel` of `channels`, the
// others nearly still.
Bytes wav_of(const std::vector<int>& values, const SampleFormat& format, unsigned channels, unsigned channel,
             unsigned rate) {
  Bytes data;
  for (std::size_t i = 0; i < values.size(); ++i) {
    for (unsigned c = 0; c < channels; ++c) put_sample(data, format, c == channel ? values[i] : (i % 2 ? 256 : 0));
  }
  Bytes wav = {'R', 'I', 'F', 'F'};
  put(wav, 36 + data.size(), 4);
  for (char c : std::string("WAVEfmt ")) wav.push_back(static_cast<unsigned char>(c));
  const unsigned align = channels * format.bits / 8;
  put(wav, 16, 4), put(wav, format.coding, 2), put(wav, channels, 2), put(wav, rate, 4), put(wav, rate * align, 4);
  put(wav, align, 2), put(wav, format.bits, 2);
  for (char c : std::string("data")) wav.push_back(static_cast<unsigned char>(c));
  put(wav, data.size(), 4);
  wav.insert(wav.end(), data.begin(), data.end());
  return wav;
}

// Every sample format a WAV file's fmt chunk gives.
const SampleFormat kFormats[] = {{"8-bit", 1, 8},   {"16-bit", 1, 16},       {"24-bit", 1, 24},
                                 {"32-bit", 1, 32}, {"32-bit float", 3, 32}, {"64-bit float", 3, 64}};

// `count` values that vary from one to the next, multiples of 256.
std::vector<int> varying_values(int count) {
  std::vector<int> values;
  for (int i = 0; i < count; ++i) values.push_back(((i * 7919) % 255 - 127) * 256);
  return values;
}

// Starts `reader` on the samples of `wav`, read from memory by `input`.
void start_reader(const Bytes& wav, ByteSource& input, SampleReader& reader) {
  source_from_memory(input, wav.data(), wav.size());
  WavFormat wav_format;
  ASSERT_EQ(WavProblem::none, read_wav_format(input, wav_format));
  start_samples(reader, input, wav_format, decoder_kernels());
}

TEST(Samples, EverySampleFormatChannelAndRateGivesTheSameMeans) {
  const std::vector<int> values = varying_values(30000);
  for (const SampleFormat& format : kFormats) {
    for (const unsigned channels : {1u, 2u, 8u}) {
      for (const unsigned rate : {8000u, 44100u, 96000u}) {
        const unsigned channel = channels - 1;
        SCOPED_TRACE(std::string(format.what) + ", channel " + std::to_string(channel + 1) + " of " +
                     std::to_string(channels) + " at " + std::to_string(rate));
        const Bytes wav = wav_of(values, format, channels, channel, rate);
        ByteSource input;
        auto reader = std::make_unique<SampleReader>();
        ASSERT_NO_FATAL_FAILURE(start_reader(wav, input, *reader));
        EXPECT_EQ(static_cast<int>(channel), reader->channel);
        const unsigned factor = decimation_for(rate);
        EXPECT_DOUBLE_EQ(static_cast<double>(rate) / factor, decoder_rate(*reader));
        std::vector<std::int16_t> got(values.size());
        std::size_t count = 0;
        // In pieces of odd lengths, as the reader is asked for them.
        for (std::size_t piece = 1; count < got.size(); piece = piece * 3 + 1) {
          const std::size_t n = read_samples(*reader, input, got.data() + count, std::min(piece, got.size() - count));
          if (n == 0) break;
          count += n;
        }
        ASSERT_EQ(values.size() / factor, count);
        for (std::size_t g = 0; g < count; ++g) {
          int sum = 0;
          for (unsigned k = 0; k < factor; ++k) sum += values[g * factor + k];
          const int mean = sum >= 0 ? sum / static_cast<int>(factor)
                                    : -((-sum + static_cast<int>(factor) - 1) / static_cast<int>(factor));
          ASSERT_EQ(mean, got[g]) << "sample " << g;
        }
      }
    }
  }
}

// G.711's codes at the ends and the middle of its range, as its tables give
// them, at the frames' scale (16 bits, times 256).
TEST(Samples, CompandedSamplesAreDecodedAsG711Says) {
  struct Case {
    unsigned coding;
    unsigned char code;
    int value;
  };
  const Case cases[] = {
      {7, 0x00, -32124}, {7, 0x80, 32124}, {7, 0xFF, 0},     {7, 0x7F, 0},      {7, 0xF0, 120}, {7, 0x70, -120},
      {6, 0xD5, 8},      {6, 0x55, -8},    {6, 0xAA, 32256}, {6, 0x2A, -32256}, {6, 0xC5, 264},
  };
  for (const Case& c : cases) {
    WavFormat format;
    format.coding = c.coding;
    format.is_companded = true;
    format.bits = 8;
    EXPECT_EQ(c.value * 256, sample_value(&c.code, format)) << (c.coding == 6 ? "A-law " : "mu-law ") << int{c.code};
  }
}

// The mean of `factor` values from `from`, rounded down as a shift does.
int mean_at(const std::vector<int>& values, std::size_t from, unsigned factor) {
  int sum = 0;
  for (unsigned k = 0; k < factor; ++k) sum += values[from + k];
  return sum >= 0 ? sum / static_cast<int>(factor)
                  : -((-sum + static_cast<int>(factor) - 1) / static_cast<int>(factor));
}

// Reads `count` samples, or as many as there are, in as many calls as it takes.
std::size_t read_up_to(SampleReader& reader, ByteSource& input, std::int16_t* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    const std::size_t n = read_samples(reader, input, out + done, count - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

// Past a turbo loader the samples are taken at 44.1 kHz or more (the
// recording's rate where lower), and back at the usual rate where no turbo
// program comes: from the first sample the decoder did not take, with no
// frame lost or given twice, wherever the change falls.
TEST(Samples, TheTurboRateTakesUpAtTheFirstSampleNotUsed) {
  struct Case {
    const char* what;
    unsigned rate, channels, usual, turbo;
  };
  const Case cases[] = {
      {"8-bit mono at 88.2 kHz", 88200, 1, 8, 2},  {"8-bit mono at 44.1 kHz", 44100, 1, 4, 1},
      {"8-bit stereo at 96 kHz", 96000, 2, 8, 2},  {"8-bit mono at 22.05 kHz", 22050, 1, 2, 1},
      {"8-bit mono at 192 kHz", 192000, 1, 16, 4},
  };
  const std::vector<int> values = varying_values(60000);
  for (const Case& c : cases) {
    for (const std::size_t unused : {0u, 1u, 7u, 333u}) {
      SCOPED_TRACE(std::string(c.what) + ", " + std::to_string(unused) + " not used");
      const Bytes wav = wav_of(values, kFormats[0], c.channels, 0, c.rate);
      ByteSource input;
      auto reader = std::make_unique<SampleReader>();
      ASSERT_NO_FATAL_FAILURE(start_reader(wav, input, *reader));
      ASSERT_EQ(c.usual, reader->factor);
      std::int16_t got[1000];
      ASSERT_EQ(1000u, read_up_to(*reader, input, got, 1000));
      ASSERT_TRUE(set_turbo_rate(*reader, unused, true));
      EXPECT_FALSE(set_turbo_rate(*reader, 0, true)) << "the rate was that already";
      EXPECT_EQ(c.turbo, reader->factor);
      std::size_t frame = (1000 - unused) * c.usual;
      EXPECT_EQ(frame, reader->frames_given);
      // A few at the turbo rate (an odd count: a part of a group is left
      // for the usual rate), then the usual rate again.
      ASSERT_EQ(301u, read_up_to(*reader, input, got, 301));
      for (std::size_t i = 0; i < 301; ++i, frame += c.turbo) ASSERT_EQ(mean_at(values, frame, c.turbo), got[i]) << i;
      ASSERT_TRUE(set_turbo_rate(*reader, 0, false));
      EXPECT_EQ(c.usual, reader->factor);
      const std::size_t n = read_up_to(*reader, input, got, 1000);
      ASSERT_EQ(1000u, n);
      for (std::size_t i = 0; i < n; ++i, frame += c.usual) ASSERT_EQ(mean_at(values, frame, c.usual), got[i]) << i;
      EXPECT_EQ(frame, reader->frames_given);
    }
  }
}

// A pulse file's frames are its units: 62,500 a second in 16 us units (the
// decoder takes means of 4), 20,000 in 50 us units (each as it is), through
// the decimation a WAV at that rate has. A high run is +24,576 (the signal
// writer's E0h), a low one -24,576 (20h).
TEST(Samples, APulseFilesUnitsAreTheFramesOfARecording) {
  const Bytes file = {0xF8, 0x08, 0xFC, 0x04};  // 8 units high, 8 low, 4 high, 4 low
  struct Case {
    unsigned unit_us;
    double rate;
    std::vector<int> samples;
  };
  const int h = 24576, l = -24576;
  const Case cases[] = {{16, 15625, {h, h, l, l, h, l}},
                        {50, 20000, {h, h, h, h, h, h, h, h, l, l, l, l, l, l, l, l, h, h, h, h, l, l, l, l}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit_us);
    ByteSource input;
    source_from_memory(input, file.data(), file.size());
    auto reader = std::make_unique<SampleReader>();
    start_pulse_samples(*reader, input, c.unit_us, decoder_kernels());
    EXPECT_EQ(1000000u / c.unit_us, reader->format.rate);
    EXPECT_DOUBLE_EQ(c.rate, decoder_rate(*reader));
    std::vector<std::int16_t> got(64);
    got.resize(read_samples(*reader, input, got.data(), got.size()));
    EXPECT_EQ(std::vector<std::int16_t>(c.samples.begin(), c.samples.end()), got);
  }
}

TEST(Samples, TheDecimationKeepsTheDecoderAt11To22kHz) {
  struct Case {
    unsigned rate, factor;
  };
  const Case cases[] = {{4000, 1}, {8000, 1}, {11025, 1}, {22050, 2}, {44100, 4}, {48000, 4}, {96000, 8}, {192000, 16}};
  for (const Case& c : cases) EXPECT_EQ(c.factor, decimation_for(c.rate)) << c.rate;
}

}  // namespace

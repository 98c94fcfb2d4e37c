/*
 * Runs the same inputs through each row that kernel_rows gives, so a row added there is tested
 * with no change here. The first five tests check small inputs against results worked out by hand.
 * The last three take long noisy inputs and compare each row with the last one, the portable row;
 * two of them also hold that row to a formula written out in the test, which keeps the rows from
 * agreeing on a wrong answer. Output buffers mostly have one element to spare, so that a write
 * past the end shows. The trace scopes put the row's name, and often the size, into a failure
 * message.
 */
#include "tape/sample_kernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

// Samples that reach both ends of the 16-bit range, and noise.
std::vector<std::int16_t> noise(std::size_t count, unsigned seed) {
  // The seed is passed in, so a failing run repeats with the same samples.
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> value(-32768, 32767);
  std::vector<std::int16_t> samples(count);
  for (std::int16_t& s : samples) s = static_cast<std::int16_t>(value(random));
  // Noise alone may miss the two extremes, so they are planted at fixed places; a buffer of three
  // samples or fewer stays plain noise.
  if (count > 3) samples[1] = -32768, samples[2] = 32767;
  return samples;
}

// Copies the pointers, not the tables they point to. The portable row is taken with back(), so the
// list must not be empty.
std::vector<const SampleKernels*> rows() {
  std::size_t count = 0;
  const SampleKernels* const* all = kernel_rows(count);
  return std::vector<const SampleKernels*>(all, all + count);
}

// The portable row: the last, in every build.
const SampleKernels& portable_row() { return *rows().back(); }

TEST(SampleKernels, MeansRoundDown) {
  for (const SampleKernels* each : rows()) {
    const SampleKernels& row = *each;
    SCOPED_TRACE(row.name);
    // Pairs show the rounding on negative values: -1 and -2 sum to -3, whose half is -1.5 and must
    // give -2, where a division that cuts toward 0 gives -1. In fours, -1 - 2 + 32767 + 32767 is
    // 65531, too large for 16 bits, so the sum has to be kept wider; a quarter of it, 16382.75,
    // gives 16382.
    const std::int16_t in[] = {1, 2, 3, 4, -1, -2, 32767, 32767, -32768, -32767, 5, 6};
    std::int16_t out[6];
    row.means_of(in, 2, out, 6);
    EXPECT_EQ((std::vector<std::int16_t>{1, 3, -2, 32767, -32768, 5}), std::vector<std::int16_t>(out, out + 6));
    row.means_of(in, 4, out, 3);
    EXPECT_EQ((std::vector<std::int16_t>{2, 16382, -16381}), std::vector<std::int16_t>(out, out + 3));
  }
}

TEST(SampleKernels, StatsOfAFewSamplesAndOfEachWord) {
  for (const SampleKernels* each : rows()) {
    const SampleKernels& row = *each;
    SCOPED_TRACE(row.name);
    // Seven samples are one short of the eight that fill a 16-byte vector, and both extremes of
    // the range are among them.
    const std::int16_t in[] = {5, -7, 3, 32767, -32768, 0, 1};
    BlockStats s{};
    row.word_stats(in, 7, &s);
    EXPECT_EQ(5 - 7 + 3 + 32767 - 32768 + 0 + 1, s.sum);
    EXPECT_EQ(-32768, s.lowest);
    EXPECT_EQ(32767, s.highest);
    // Three words: 64 samples of 2 with one -3 at the end, 64 of -1 with
    // a 9 at the start, and two of 4.
    std::vector<std::int16_t> words(130, 2);
    // The odd values sit on either side of the border between words 0 and 1. A border off by one
    // sample would put the -3 or the 9 into the neighbouring word and change its sum and its
    // extremes.
    words[63] = -3;
    std::fill(words.begin() + 64, words.begin() + 128, std::int16_t{-1});
    words[64] = 9;
    words[128] = words[129] = 4;
    // 130 samples take (130 + 63) / 64 = 3 words, the last holding just two samples.
    BlockStats w[3] = {};
    row.word_stats(words.data(), words.size(), w);
    EXPECT_EQ(63 * 2 - 3, w[0].sum);
    EXPECT_EQ(-3, w[0].lowest);
    EXPECT_EQ(2, w[0].highest);
    EXPECT_EQ(9 - 63, w[1].sum);
    EXPECT_EQ(-1, w[1].lowest);
    EXPECT_EQ(9, w[1].highest);
    EXPECT_EQ(8, w[2].sum);
    EXPECT_EQ(4, w[2].lowest);
    EXPECT_EQ(4, w[2].highest);
  }
}

TEST(SampleKernels, MasksMarkEachSample) {
  for (const SampleKernels* each : rows()) {
    const SampleKernels& row = *each;
    SCOPED_TRACE(row.name);
    //                       0    1     2    3   4     5
    const std::int16_t in[] = {0, 500, -500, 99, -100, 101};
    // The comparisons are strict: the -100 at index 4 equals the low threshold and the 0 at index
    // 0 equals the zero, so neither sets a bit. The checks below compare whole 64-bit masks, so a
    // bit left set past the six samples fails them too.
    const EdgeMasks m = row.edge_masks(in, 6, 100, -100, 0);
    EXPECT_EQ(0b100010u, m.high);      // 500 and 101 above 100
    EXPECT_EQ(0b000100u, m.low);       // only -500 below -100
    EXPECT_EQ(0b101010u, m.positive);  // 500, 99, 101 above 0
  }
}

TEST(SampleKernels, CrossingsAreBetweenTheSamples) {
  for (const SampleKernels* each : rows()) {
    const SampleKernels& row = *each;
    SCOPED_TRACE(row.name);
    const std::int32_t sample[] = {0, 7, 1022};
    const std::int32_t before[] = {300, -100, 1};
    const std::int32_t after[] = {-100, 300, -3};
    float at[3];
    // The crossing lies on the straight line between the two samples, at sample + before / (before
    // - after). That is 300 / 400 = 0.75 for the falling edge, 7 + -100 / -400 = 7.25 for the
    // rising one and 1022 + 1 / 4 = 1022.25 for the last.
    row.crossing_points(sample, before, after, 3, at);
    EXPECT_FLOAT_EQ(0.75f, at[0]);
    EXPECT_FLOAT_EQ(7.25f, at[1]);
    EXPECT_FLOAT_EQ(1022.25f, at[2]);
  }
}

TEST(SampleKernels, PlainPulsesNeedBothHalvesAndTheWhole) {
  for (const SampleKernels* each : rows()) {
    const SampleKernels& row = *each;
    SCOPED_TRACE(row.name);
    // Halves run from 1 to below 6, short wholes from 4 to below 6, long wholes from 8 to below
    // 12. The glitch has a whole of 5, which would be short, but its half of 0.5 is under 1; 7 + 4
    // = 11 would be long, but the 7 is over the limit for a half.
    const PulseLimits limits{1, 6, 4, 6, 8, 12};
    // Pulses of 2+3 (short), 5+5 (long), 0.5+4.5 (a glitch), 3+4 (neither),
    // 7+4 (a half too long), 3+2 (short).
    const float edges[] = {0, 2, 5, 10, 15, 15.5f, 20, 23, 27, 34, 38, 41, 43};
    std::uint64_t shorts = 0, longs = 0;
    // Eleven pulses need 13 edges, since pulse k reaches to edges[k + 2]. Neighbouring pulses
    // share a half, so the ones listed above are at even k; the odd ones straddle two of them and
    // are not checked.
    row.pulse_flags(edges, 11, limits, &shorts, &longs);
    EXPECT_TRUE(shorts & 1 << 0);
    EXPECT_TRUE(longs & 1 << 2);
    EXPECT_FALSE((shorts | longs) & 1 << 4);
    EXPECT_FALSE((shorts | longs) & 1 << 6);
    EXPECT_FALSE((shorts | longs) & 1 << 8);
    EXPECT_TRUE(shorts & 1 << 10);
    EXPECT_FALSE((shorts | longs) >> 11) << "no bits past the count";
  }
}

// The vectorised forms give exactly what the portable ones give, at every
// length (whole vectors and the ends that do not fill one), with the
// extremes in every lane, and on the limits themselves.
TEST(SampleKernels, EveryRowEqualsThePortableOne) {
  const SampleKernels& reference = portable_row();
  for (const SampleKernels* each : rows()) {
    const SampleKernels& row = *each;
    SCOPED_TRACE(row.name);
    // The lengths lie just below, on and just above 8, 16 and 64, where a vector or a mask word
    // fills up, with 0 for the empty block.
    for (const std::size_t count : {0, 1, 7, 8, 9, 15, 16, 17, 63, 64, 65, 200, 1024}) {
      SCOPED_TRACE("count " + std::to_string(count));
      // The factor 4 means read 4 * count samples; the 64 more leave room for the offsets below
      // and keep the buffer from being empty at count 0.
      const std::vector<std::int16_t> in = noise(4 * count + 64, static_cast<unsigned>(count));
      for (const unsigned factor : {1u, 2u, 4u}) {
        // The spare element starts at 0 in both vectors, and comparing them whole also shows a
        // write just past the end.
        std::vector<std::int16_t> fast(count + 1), portable(count + 1);
        row.means_of(in.data(), factor, fast.data(), count);
        reference.means_of(in.data(), factor, portable.data(), count);
        EXPECT_EQ(portable, fast) << "factor " << factor;
      }
      // Eight samples fill 16 bytes, so moving the start one sample at a time takes it through
      // each alignment a 16-bit sample can have, and moves the word borders over the data. A count
      // of 0 is left out because word_stats requires at least 1.
      for (std::size_t offset = 0; offset < 16 && count > 0; ++offset) {
        std::vector<BlockStats> fast(count / kMaskWidth + 1), portable(count / kMaskWidth + 1);
        row.word_stats(in.data() + offset, count, fast.data());
        reference.word_stats(in.data() + offset, count, portable.data());
        for (std::size_t w = 0; w * kMaskWidth < count; ++w) {
          EXPECT_EQ(portable[w].sum, fast[w].sum) << "offset " << offset << ", word " << w;
          EXPECT_EQ(portable[w].lowest, fast[w].lowest) << "offset " << offset << ", word " << w;
          EXPECT_EQ(portable[w].highest, fast[w].highest) << "offset " << offset << ", word " << w;
        }
      }
      // edge_masks takes at most one mask word, and more than 8 samples are needed for in[5] to
      // in[8] to lie within the block, where a threshold meets its equal.
      if (count <= kMaskWidth && count > 8) {
        // Thresholds equal to samples there, and at the ends of the range.
        for (const std::int16_t high : {in[5], in[6], std::int16_t{32767}, std::int16_t{-32768}}) {
          const EdgeMasks fast = row.edge_masks(in.data(), count, high, in[7], in[8]);
          const EdgeMasks portable = reference.edge_masks(in.data(), count, high, in[7], in[8]);
          EXPECT_EQ(portable.high, fast.high);
          EXPECT_EQ(portable.low, fast.low);
          EXPECT_EQ(portable.positive, fast.positive);
        }
      }
      std::mt19937 random(static_cast<unsigned>(count) + 99);
      std::vector<std::int32_t> sample(count), before(count), after(count);
      for (std::size_t i = 0; i < count; ++i) {
        sample[i] = static_cast<std::int32_t>(i);
        // One value is 1 to 30000 and the other -29999 to 0, so their difference is at least 1 and
        // no division by zero arises. A 0 puts the crossing exactly on a sample. The swap on odd i
        // makes rising edges alternate with falling ones.
        before[i] = static_cast<std::int32_t>(random() % 30000) + 1;
        after[i] = -static_cast<std::int32_t>(random() % 30000);
        if (i % 2 == 1) std::swap(before[i], after[i]);
      }
      std::vector<float> fast_at(count), portable_at(count);
      row.crossing_points(sample.data(), before.data(), after.data(), count, fast_at.data());
      reference.crossing_points(sample.data(), before.data(), after.data(), count, portable_at.data());
      // Compares floats for exact equality, so a row has to round just as the portable one does;
      // an approximate reciprocal in place of a division would fail here.
      EXPECT_EQ(portable_at, fast_at);
      // Halves of half a sample to 8, so that halves and wholes fall on the
      // limits as often as between them.
      std::vector<float> edges(count + 2);
      float position = 0;
      // The steps are multiples of 0.5 and the total stays under 8300, so a float holds each
      // position exactly and the differences really hit the limits. Halves of 4 and 4, for
      // instance, make 8, which is neither below short_max nor as much as long_min.
      for (float& edge : edges) edge = position += static_cast<float>(random() % 16 + 1) / 2;
      const PulseLimits limits{1, 8, 4, 8, 9, 13};
      std::vector<std::uint64_t> fast_short(count / 64 + 1), fast_long(count / 64 + 1);
      std::vector<std::uint64_t> portable_short(count / 64 + 1), portable_long(count / 64 + 1);
      row.pulse_flags(edges.data(), count, limits, fast_short.data(), fast_long.data());
      reference.pulse_flags(edges.data(), count, limits, portable_short.data(), portable_long.data());
      for (std::size_t w = 0; w < (count + 63) / 64; ++w) {
        EXPECT_EQ(portable_short[w], fast_short[w]) << "word " << w;
        EXPECT_EQ(portable_long[w], fast_long[w]) << "word " << w;
      }
    }
  }
}

// 8-bit samples widened and a channel picked out, as the portable row does
// them, for every channel count a WAV file has and every length, from every
// channel; and the portable row against the formula.
TEST(SampleKernels, WideningAndPickingEqualThePortableRow) {
  const SampleKernels& reference = portable_row();
  // The furthest sample picked is 7 + 299 * 8 = 2399, within the 2408 here; as bytes the same
  // buffer is twice as long.
  const std::vector<std::int16_t> in = noise(8 * 300 + 8, 7);
  const auto* bytes = reinterpret_cast<const unsigned char*>(in.data());
  for (const SampleKernels* each : rows()) {
    const SampleKernels& row = *each;
    SCOPED_TRACE(row.name);
    for (std::size_t stride = 1; stride <= 8; ++stride) {
      for (const std::size_t count : {0, 1, 8, 9, 15, 16, 17, 33, 300}) {
        for (std::size_t channel = 0; channel < stride; ++channel) {
          SCOPED_TRACE("stride " + std::to_string(stride) + ", count " + std::to_string(count));
          // The spare last element holds a 7 as a marker. Widened samples are multiples of 256, so
          // widen_u8 cannot write a 7 there by chance.
          std::vector<std::int16_t> fast(count + 1, 7), portable(count + 1, 7);
          row.widen_u8(bytes + channel, stride, count, fast.data());
          reference.widen_u8(bytes + channel, stride, count, portable.data());
          EXPECT_EQ(portable, fast) << "8-bit, channel " << channel;
          for (std::size_t k = 0; k < count; ++k) {
            ASSERT_EQ((bytes[channel + k * stride] - 128) * 256, portable[k]);
          }
          if (stride == 1) {
            // Applies to mono input alone, hence the stride of 1. It overwrites the first count /
            // 4 elements of `fast` and leaves widened samples after them, so the check below
            // compares just that part. Bytes 128, 128, 128 and 129 sum to 513, giving (513 - 512)
            // * 64 = 64, the mean of 0, 0, 0 and 256.
            row.means_of_4_u8(bytes + channel, fast.data(), count / 4);
            std::vector<std::int16_t> wide(count + 1);
            reference.widen_u8(bytes + channel, 1, count, wide.data());
            std::vector<std::int16_t> means(count / 4 + 1, 7);
            reference.means_of(wide.data(), 4, means.data(), count / 4);
            EXPECT_TRUE(std::equal(means.begin(), means.begin() + static_cast<std::ptrdiff_t>(count / 4), fast.begin()))
                << "means of 4 bytes, as widened then averaged";
          }
          // Here the stride and the channel offset count 16-bit samples, where widen_u8 above
          // counted bytes.
          row.pick_16(in.data() + channel, stride, count, fast.data());
          reference.pick_16(in.data() + channel, stride, count, portable.data());
          EXPECT_EQ(portable, fast) << "16-bit, channel " << channel;
          for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(in[channel + k * stride], portable[k]);
          EXPECT_EQ(7, fast[count]) << "nothing written past the last";
        }
      }
    }
  }
}

// 24-bit, 32-bit and float samples narrowed to 16 bits, every row as the
// portable one, mono and picked from frames of several channels; the
// portable row against the formula, floats at their edges too.
TEST(SampleKernels, NarrowingEqualsThePortableRow) {
  const SampleKernels& reference = portable_row();
  std::vector<std::int16_t> noisy = noise(4 * 8 * 300 + 64, 11);
  auto* bytes = reinterpret_cast<unsigned char*>(noisy.data());
  // Floats: noise in [-1.5, 1.5], and the edges, NaN among them.
  std::vector<float> floats(8 * 300 + 16);
  for (std::size_t i = 0; i < floats.size(); ++i) floats[i] = static_cast<float>(noisy[i]) / 21845.0f;
  // Scaled by 32768, 65536.0f becomes 2^31, the first value too large for a 32-bit integer. SSE2
  // converts such a value to the lowest integer, so a row has to limit large floats before
  // converting, or they come out as -32768.
  const float edges[] = {1.0f,          -1.0f,    0.99999f, -0.99999f, 2.0f,      -2.0f, 0.0f,   -0.0f,     1e-9f,
                         std::nanf(""), 40000.0f, 65535.9f, 65536.0f,  -65536.0f, 1e10f, -1e10f, HUGE_VALF, -HUGE_VALF};
  // A step of 3 takes the edges through all four float lanes of a vector in turn, and with 3
  // channels the samples picked first are these edges, one after another.
  for (std::size_t i = 0; i < sizeof edges / sizeof edges[0]; ++i) floats[3 * i] = edges[i];
  const auto* float_bytes = reinterpret_cast<const unsigned char*>(floats.data());
  const auto top_16 = [](const unsigned char* at, std::size_t width) {
    // The two highest bytes are the last two in little-endian order. Dropping the lower ones
    // rounds down, for negative samples too: the 24-bit -1, all bits set, stays -1.
    return static_cast<std::int16_t>(at[width - 2] | at[width - 1] << 8);
  };
  for (const SampleKernels* each : rows()) {
    const SampleKernels& row = *each;
    SCOPED_TRACE(row.name);
    for (const std::size_t channels : {1, 2, 3, 8}) {
      for (const std::size_t count : {0, 1, 8, 9, 17, 300}) {
        SCOPED_TRACE("channels " + std::to_string(channels) + ", count " + std::to_string(count));
        std::vector<std::int16_t> fast(count + 1, 7), portable(count + 1, 7);
        // Starting 3 bytes in gives an odd address, so a row may not count on aligned input.
        row.narrow_24(bytes + 3, 3 * channels, count, fast.data());
        reference.narrow_24(bytes + 3, 3 * channels, count, portable.data());
        EXPECT_EQ(portable, fast) << "24-bit";
        for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(top_16(bytes + 3 + 3 * channels * k, 3), portable[k]);
        if (channels == 1) {
          // Means of 4, in one step, as narrowed then averaged.
          for (const std::size_t means : {count / 4, count, count + 8}) {
            std::vector<std::int16_t> wide(4 * means), expected(means + 1, 7), got(means + 1, 7);
            reference.narrow_24(bytes + 3, 3, 4 * means, wide.data());
            reference.means_of(wide.data(), 4, expected.data(), means);
            row.means_of_4_24(bytes + 3, got.data(), means);
            EXPECT_EQ(expected, got) << "24-bit means of 4: " << means;
          }
        }
        row.narrow_32(bytes + 4, 4 * channels, count, fast.data());
        reference.narrow_32(bytes + 4, 4 * channels, count, portable.data());
        EXPECT_EQ(portable, fast) << "32-bit";
        for (std::size_t k = 0; k < count; ++k) ASSERT_EQ(top_16(bytes + 4 + 4 * channels * k, 4), portable[k]);
        if (channels == 1) {
          for (const std::size_t means : {count / 4, count / 2 + 8}) {
            std::vector<std::int16_t> wide(4 * means), expected(means + 1, 7), got(means + 1, 7);
            reference.narrow_32(bytes + 4, 4, 4 * means, wide.data());
            reference.means_of(wide.data(), 4, expected.data(), means);
            row.means_of_4_32(bytes + 4, got.data(), means);
            EXPECT_EQ(expected, got) << "32-bit means of 4: " << means;
            // The order matters: samples are narrowed and limited first, then averaged. Floats 2,
            // -1, 0 and 0 narrow to 32767, -32768, 0 and 0, whose mean rounds down to -1;
            // averaging the floats first would give 0.25, or 8192.
            reference.narrow_float(float_bytes, 4, 4 * means, wide.data());
            reference.means_of(wide.data(), 4, expected.data(), means);
            row.means_of_4_float(float_bytes, got.data(), means);
            EXPECT_EQ(expected, got) << "float means of 4: " << means;
          }
        }
        row.narrow_float(float_bytes, 4 * channels, count, fast.data());
        reference.narrow_float(float_bytes, 4 * channels, count, portable.data());
        EXPECT_EQ(portable, fast) << "float";
        for (std::size_t k = 0; k < count; ++k) {
          const float v = floats[channels * k];
          // NaN is sorted out first because it fails both comparisons and has no integer value to
          // cast to. The range checks then keep the cast within 16 bits. It cuts toward 0, so
          // -0.99999f, about -32767.67 when scaled, gives -32767 and not -32768.
          const int expected = std::isnan(v) ? 0 : v >= 1 ? 32767 : v <= -1 ? -32768 : static_cast<int>(v * 32768);
          ASSERT_EQ(expected, portable[k]) << v;
        }
        // The same `fast` took the 24-bit, 32-bit and float results in turn, so the marker shows
        // that none of the three wrote past its end.
        EXPECT_EQ(7, fast[count]) << "nothing written past the last";
      }
    }
  }
}

}  // namespace

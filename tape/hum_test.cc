#include "tape/hum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "tape/sample_kernels.h"

namespace {

constexpr double kRate = 11025, kPi = 3.14159265358979323846;

// Standard pulses at the decoder's rate (shorts of 2.8 samples a half,
// longs of 5.3), `hum` of 50 Hz added at that share of their level. Runs
// of longs and of shorts by turns, as bytes of FF and 00 make them: their
// words' means swing, their highs and lows do not.
std::vector<std::int16_t> pulses_with_hum(double hum, std::size_t count) {
  std::vector<std::int16_t> out;
  double t = 0;
  for (int pulse = 0; out.size() < count; ++pulse) {
    const double half = pulse / 7 % 2 == 0 ? 5.3 : 2.8;
    for (const double level : {10000.0, -10000.0}) {
      for (t += half; static_cast<double>(out.size()) < t && out.size() < count;) {
        const double at = static_cast<double>(out.size());
        out.push_back(static_cast<std::int16_t>(level + hum * 10000 * std::sin(2 * kPi * 50 * at / kRate)));
      }
    }
  }
  return out;
}

bool carries_hum_at(double hum) {
  const std::vector<std::int16_t> s = pulses_with_hum(hum, 1024);
  BlockStats words[16];
  std::int32_t peak = 0;
  decoder_kernels().word_stats(s.data(), s.size(), words);
  for (const BlockStats& w : words) peak = std::max({peak, std::int32_t{w.highest}, -std::int32_t{w.lowest}});
  return carries_hum(words, 16, peak);
}

TEST(Hum, APulseTrainCarriesNoneAndMainsHumIsFound) {
  EXPECT_FALSE(carries_hum_at(0));
  EXPECT_FALSE(carries_hum_at(0.05)) << "hum 26 dB down is left alone";
  EXPECT_TRUE(carries_hum_at(0.25)) << "hum at -12 dB";
  EXPECT_TRUE(carries_hum_at(0.5)) << "hum at -6 dB";
}

TEST(Hum, TheFilterTakesHumDownAndLeavesThePulses) {
  const auto level_at = [](double hz, double amplitude) {
    HumFilter f;
    start_hum_filter(f, kRate);
    std::vector<std::int16_t> in(11025), out(in.size());
    for (std::size_t k = 0; k < in.size(); ++k) {
      const double phase = 2 * kPi * hz * static_cast<double>(k) / kRate;
      in[k] = static_cast<std::int16_t>(amplitude * (hz > 500 ? (std::sin(phase) > 0 ? 1 : -1) : std::sin(phase)));
    }
    remove_hum(f, in.data(), in.size(), out.data());
    double peak = 0;
    for (std::size_t k = in.size() / 2; k < in.size(); ++k) peak = std::max(peak, std::fabs(out[k]));
    return peak / amplitude;
  };
  EXPECT_LT(level_at(50, 10000), 0.04) << "50 Hz down by more than 28 dB";
  EXPECT_LT(level_at(60, 10000), 0.05);
  EXPECT_GT(level_at(1000, 10000), 0.9) << "a long pulse's square wave keeps its level";
}

}  // namespace

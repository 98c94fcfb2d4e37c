#include "tape/hum.h"

#include <cmath>

#include "tape/sample_kernels.h"

namespace {

// A swing of the words' means beyond this share of the block's peak is hum
// (or rumble, or a DC offset that wanders). A pulse train's words differ by
// less than a tenth: a word of 64 samples holds several whole pulses.
constexpr double kHumSwing = 0.2;

}  // namespace

void start_hum_filter(HumFilter& f, double rate) {
  constexpr double kPi = 3.14159265358979323846;
  const double w = 2 * kPi * kHumCorner / rate, alpha = std::sin(w) / std::sqrt(2.0), c = std::cos(w);
  const double a0 = 1 + alpha;
  f = HumFilter();
  f.b0 = static_cast<float>((1 + c) / 2 / a0);
  f.b1 = static_cast<float>(-(1 + c) / a0);
  f.b2 = f.b0;
  f.a1 = static_cast<float>(-2 * c / a0);
  f.a2 = static_cast<float>((1 - alpha) / a0);
}

bool carries_hum(const std::int32_t* word_sums, std::size_t words, std::int32_t peak) {
  std::int32_t lowest = word_sums[0], highest = word_sums[0];
  for (std::size_t w = 1; w < words; ++w) {
    if (word_sums[w] < lowest) lowest = word_sums[w];
    if (word_sums[w] > highest) highest = word_sums[w];
  }
  return static_cast<double>(highest - lowest) > kHumSwing * static_cast<double>(kMaskWidth) * peak;
}

void remove_hum(HumFilter& f, const std::int16_t* in, std::size_t count, std::int16_t* out) {
  float x1 = f.x1, x2 = f.x2, y1 = f.y1, y2 = f.y2;
  for (std::size_t k = 0; k < count; ++k) {
    const float x = in[k];
    const float y = f.b0 * x + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    out[k] = static_cast<std::int16_t>(y > 32767.f ? 32767 : y < -32768.f ? -32768 : static_cast<int>(std::lrint(y)));
  }
  f.x1 = x1, f.x2 = x2, f.y1 = y1, f.y2 = y2;
}

#include "tape/hum.h"

#include <cmath>

#include "tape/sample_kernels.h"

namespace {

// A swing of the words' middles beyond this share of the block's peak is
// hum (or rumble, or a DC offset that wanders): hum 12 dB down swings them
// by about 0.4 of it and more, hiss 20 dB down by 0.25 at most.
constexpr double kHumSwing = 0.25;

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

bool carries_hum(const BlockStats* words, std::size_t count, std::int32_t peak) {
  // Twice the middles: the sums of highest and lowest.
  std::int32_t lowest = words[0].highest + words[0].lowest, highest = lowest;
  for (std::size_t w = 0; w < count; ++w) {
    // Only where the pulses fill the block: a pause or the start of the
    // signal is no measure.
    if (2 * (words[w].highest - words[w].lowest) < peak) return false;
    const std::int32_t middle = words[w].highest + words[w].lowest;
    if (middle < lowest) lowest = middle;
    if (middle > highest) highest = middle;
  }
  return static_cast<double>(highest - lowest) > 2 * kHumSwing * peak;
}

void remove_hum(HumFilter& f, const std::int16_t* in, std::size_t count, std::int16_t* out) {
  float x1 = f.x1, x2 = f.x2, y1 = f.y1, y2 = f.y2;
  for (std::size_t k = 0; k < count; ++k) {
    const float x = in[k];
    const float y = f.b0 * x + f.b1 * x1 + f.b2 * x2 - f.a1 * y1 - f.a2 * y2;
    x2 = x1, x1 = x, y2 = y1, y1 = y;
    const float rounded = y < 0 ? y - 0.5f : y + 0.5f;
    out[k] = static_cast<std::int16_t>(rounded > 32767.f    ? 32767
                                       : rounded < -32768.f ? -32768
                                                            : static_cast<int>(rounded));
  }
  f.x1 = x1, f.x2 = x2, f.y1 = y1, f.y2 = y2;
}

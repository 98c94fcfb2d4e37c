// A block of samples in, the same block without mains hum and rumble out:
// a high-pass far below the pulses' band, run only on a recording found to
// carry hum, so that a clean one is read as it is.
#ifndef TAPE_HUM_H_
#define TAPE_HUM_H_

#include <cstddef>
#include <cstdint>

#include "tape/sample_kernels.h"

// A second-order Butterworth high-pass and its state.
struct HumFilter {
  bool on = false;
  unsigned blocks = 0;       // in a row that showed hum
  std::int32_t loudest = 0;  // the loudest block's peak so far
  float b0 = 0, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
  float x1 = 0, x2 = 0, y1 = 0, y2 = 0;
};

// The filter's corner: below the lowest pulse of any signal of the family
// at the slowest speed read (a standard long pulse at 0.7x, about 730 Hz),
// far above 50 and 60 Hz, whose hum it takes down by about 30 dB.
constexpr double kHumCorner = 300;
constexpr unsigned kHumBlocks = 8;

// Sets the filter up for samples taken `rate` times a second, off.
void start_hum_filter(HumFilter& filter, double rate);

// Whether a whole block carries hum: the middles of its words of 64 samples
// (halfway between their highest and lowest) swing by more than noise
// moves them, against the block's peak. A pulse train's highs and lows are
// the same in every word whatever its pulses (their means are not: a word
// holds a few pulses and a part of one), so hum or rumble is what moves
// them. The decoder filters once kHumBlocks blocks in a row have shown it.
bool carries_hum(const BlockStats* words, std::size_t count, std::int32_t peak);

// out[0, count) = in[0, count) through the filter.
void remove_hum(HumFilter& filter, const std::int16_t* in, std::size_t count, std::int16_t* out);

#endif  // TAPE_HUM_H_

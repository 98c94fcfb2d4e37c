// The work the decoder does on every sample, over blocks of 16-bit samples:
// the means that bring a fast recording down to the decoder's rate, a
// block's mean and extremes, and where its samples pass the edge
// thresholds, and which pulses are plainly short or long. Vectorised where the machine has SSE2 (every x86-64); each
// has a portable twin that gives the same results, which the tests compare.
#ifndef FORMATS_SAMPLE_BLOCKS_H_
#define FORMATS_SAMPLE_BLOCKS_H_

#include <cstddef>
#include <cstdint>

// Writes `count` samples, each the mean of `factor` (1, 2 or 4) of `in`,
// rounded down.
void means_of(const std::int16_t* in, unsigned factor, std::int16_t* out, std::size_t count);
void means_of_portable(const std::int16_t* in, unsigned factor, std::int16_t* out, std::size_t count);

struct BlockStats {
  std::int32_t sum;  // of at most 65,536 samples
  std::int16_t lowest, highest;
};

// The sum, lowest and highest of `count` (1 or more) samples.
BlockStats block_stats(const std::int16_t* samples, std::size_t count);
BlockStats block_stats_portable(const std::int16_t* samples, std::size_t count);

// Bit k is set where samples[k] is above `high`, below `low`, above `zero`.
struct EdgeMasks {
  std::uint64_t high, low, positive;
};

constexpr std::size_t kMaskWidth = 64;

// The masks of `count` (at most kMaskWidth) samples; bits past `count` are 0.
EdgeMasks edge_masks(const std::int16_t* samples, std::size_t count, std::int16_t high, std::int16_t low,
                     std::int16_t zero);
EdgeMasks edge_masks_portable(const std::int16_t* samples, std::size_t count, std::int16_t high, std::int16_t low,
                              std::int16_t zero);

// Where `count` edges crossed zero, in samples from the block's start:
// edge i between sample sample[i], of value before[i], and the next, of
// value after[i] (less the zero; the two on either side of it).
void crossing_points(const std::int32_t* sample, const std::int32_t* before, const std::int32_t* after,
                     std::size_t count, float* at);
void crossing_points_portable(const std::int32_t* sample, const std::int32_t* before, const std::int32_t* after,
                              std::size_t count, float* at);

// What makes a pulse plainly short or plainly long, in samples: both
// halves at least half_min and below half_max, and the whole at least
// short_min and below short_max, or at least long_min and below long_max.
struct PulseLimits {
  float half_min, half_max, short_min, short_max, long_min, long_max;
};

// For each k below `count`, the pulse whose edges are at edges[k],
// edges[k + 1] and edges[k + 2]: bit k of `shorts` (of `longs`) is set
// when it is plainly short (long). Both take (count + 63) / 64 words.
void pulse_flags(const float* edges, std::size_t count, const PulseLimits& limits, std::uint64_t* shorts,
                 std::uint64_t* longs);
void pulse_flags_portable(const float* edges, std::size_t count, const PulseLimits& limits, std::uint64_t* shorts,
                          std::uint64_t* longs);

#endif  // FORMATS_SAMPLE_BLOCKS_H_

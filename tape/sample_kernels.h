// 16-bit samples in, sums, masks and crossing points out: the work the
// decoder does on every sample, over blocks of samples. The means that
// bring a fast recording down to the decoder's rate, the sums and extremes
// of a block's words, where its samples pass the edge thresholds, where edges crossed
// zero, which pulses are plainly short or long. Two rows of one table with
// one contract: SSE2 (every x86-64) and portable, which the tests compare
// row by row; the decoder runs the first row built.
#ifndef TAPE_SAMPLE_KERNELS_H_
#define TAPE_SAMPLE_KERNELS_H_

#include <cstddef>
#include <cstdint>

struct BlockStats {
  std::int32_t sum;
  std::int16_t lowest, highest;
};

// How far the samples of `s` go from `zero`, either way.
inline std::int32_t peak_from(const BlockStats& s, std::int32_t zero) {
  return s.highest - zero > zero - s.lowest ? s.highest - zero : zero - s.lowest;
}

// Bit k is set where samples[k] is above `high`, below `low`, above `zero`.
struct EdgeMasks {
  std::uint64_t high, low, positive;
};

constexpr std::size_t kMaskWidth = 64;

// What makes a pulse plainly short or plainly long, in samples: both
// halves at least half_min and below half_max, and the whole at least
// short_min and below short_max, or at least long_min and below long_max.
struct PulseLimits {
  float half_min, half_max, short_min, short_max, long_min, long_max;
};

// The contract of every row.
struct SampleKernels {
  const char* name;  // "sse2", "portable"
  // Writes `count` samples, each the mean of `factor` (1, 2 or 4) of `in`,
  // rounded down.
  void (*means_of)(const std::int16_t* in, unsigned factor, std::int16_t* out, std::size_t count);
  // Writes `count` 8-bit unsigned samples, one every `stride` bytes of
  // `in`, as 16-bit ones: (in - 128) * 256. Reads no further than the
  // last sample written.
  void (*widen_u8)(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out);
  // Writes `count` means of 4 mono 8-bit unsigned samples of `in`, as
  // widen_u8 then means_of would: the sum less 512, times 64.
  void (*means_of_4_u8)(const unsigned char* in, std::int16_t* out, std::size_t count);
  // Writes `count` 16-bit samples, one every `stride` of `in`: a channel
  // picked out of frames of `stride` channels. Reads no further than the
  // last sample written.
  void (*pick_16)(const std::int16_t* in, std::size_t stride, std::size_t count, std::int16_t* out);
  // Writes `count` 24-bit, 32-bit or 32-bit float samples (little-endian),
  // one every `stride` bytes of `in`, as 16-bit ones: their top 16 bits
  // (rounded down), or the float times 32768 cut toward 0, held to the
  // 16-bit range (NaN as 0). Each reads no further than the last sample
  // written.
  void (*narrow_24)(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out);
  void (*narrow_32)(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out);
  void (*narrow_float)(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out);
  // Write `count` means of 4 mono 24-bit, 32-bit or float samples of
  // `in`, as narrow_24, narrow_32 or narrow_float then means_of would.
  void (*means_of_4_24)(const unsigned char* in, std::int16_t* out, std::size_t count);
  void (*means_of_4_32)(const unsigned char* in, std::int16_t* out, std::size_t count);
  void (*means_of_4_float)(const unsigned char* in, std::int16_t* out, std::size_t count);
  // The sum, lowest and highest of each word of kMaskWidth samples of
  // `count` (1 or more): (count + 63) / 64 of them, the last maybe shorter.
  void (*word_stats)(const std::int16_t* samples, std::size_t count, BlockStats* words);
  // The masks of `count` (at most kMaskWidth) samples; bits past `count` are 0.
  EdgeMasks (*edge_masks)(const std::int16_t* samples, std::size_t count, std::int16_t high, std::int16_t low,
                          std::int16_t zero);
  // Where `count` edges crossed zero, in samples from the block's start:
  // edge i between sample sample[i], of value before[i], and the next, of
  // value after[i] (less the zero; the two on either side of it).
  void (*crossing_points)(const std::int32_t* sample, const std::int32_t* before, const std::int32_t* after,
                          std::size_t count, float* at);
  // For each k below `count`, the pulse whose edges are at edges[k],
  // edges[k + 1] and edges[k + 2]: bit k of `shorts` (of `longs`) is set
  // when it is plainly short (long). Both take (count + 63) / 64 words.
  void (*pulse_flags)(const float* edges, std::size_t count, const PulseLimits& limits, std::uint64_t* shorts,
                      std::uint64_t* longs);
};

// The rows built into this program, the fastest first: SSE2 where the
// compiler offers it (unless the build asks for the portable row alone),
// then the portable one, which every build has.
const SampleKernels* const* kernel_rows(std::size_t& count);

// The row the decoder runs: the first.
const SampleKernels& decoder_kernels();

#endif  // TAPE_SAMPLE_KERNELS_H_

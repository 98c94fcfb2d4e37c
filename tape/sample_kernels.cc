// The two rows: SSE2 where the compiler offers it, and the portable loops
// (which the SSE2 row also runs for the ends of blocks that do not fill a
// vector).
#include "tape/sample_kernels.h"

#include <cstring>

#if defined(__SSE2__) && !defined(MCCONV_PORTABLE_KERNELS)
#include <emmintrin.h>
// Left undefined, this name counts as 0 in the #if tests below, so the vector functions and their
// row drop out together. Defining MCCONV_PORTABLE_KERNELS forces that even where the compiler has
// SSE2.
#define MCCONV_SSE2 1
#endif

namespace {

// Each output is the mean of `factor` neighbouring samples, rounded down. The factor must be 1, 2
// or 4, because the shift below stands for the division: a 3 would give a shift of 1 and divide by
// 2.
void means_of_portable(const std::int16_t* in, unsigned factor, std::int16_t* out, std::size_t count) {
  // A mean of one is the sample (a recording at 22 kHz or less, a pulse file of 50 us units).
  if (factor == 1) {
    // A plain memcpy, so at a factor of 1 `in` and `out` must not overlap.
    std::memcpy(out, in, count * sizeof *out);
    return;
  }
  const unsigned shift = factor >> 1;  // 1, 2, 4 -> 0, 1, 2
  for (std::size_t g = 0; g < count; ++g) {
    std::int32_t sum = 0;
    for (unsigned k = 0; k < factor; ++k) sum += in[g * factor + k];
    // The shift rounds towards minus infinity: samples -3 and 0 give -3 >> 1 = -2, where a
    // division would give -1. The SSE2 row shifts in the same way, and its last few outputs come
    // from this loop, so the two must go on rounding alike.
    out[g] = static_cast<std::int16_t>(sum >> shift);
  }
}

void widen_u8_portable(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out) {
  // Moves unsigned bytes centred on 128 to signed 16 bits: 0 becomes -32768, 128 becomes 0 and 255
  // becomes 32512. `stride` is in bytes here, which for 8-bit sound is the same as in samples.
  for (std::size_t k = 0; k < count; ++k) out[k] = static_cast<std::int16_t>((in[k * stride] - 128) * 256);
}

void means_of_4_u8_portable(const unsigned char* in, std::int16_t* out, std::size_t count) {
  for (std::size_t g = 0; g < count; ++g, in += 4) {
    // 512 is four times the centre of 128, and 64 is 256 / 4, so scaling and averaging are one
    // step and the fraction of the mean is kept: bytes 128, 128, 128, 129 give 1 * 64 = 64. The
    // extremes, -32768 and 32512, fit 16 bits.
    out[g] = static_cast<std::int16_t>((in[0] + in[1] + in[2] + in[3] - 512) * 64);
  }
}

// `stride` counts 16-bit samples here, not bytes as in the functions that take raw bytes.
void pick_16_portable(const std::int16_t* in, std::size_t stride, std::size_t count, std::int16_t* out) {
  for (std::size_t k = 0; k < count; ++k) out[k] = in[k * stride];
}

void narrow_24_portable(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out) {
  for (std::size_t k = 0; k < count; ++k) {
    const unsigned char* at = in + k * stride;
    // Little-endian, with the lowest byte at[0] dropped: FF 34 12 gives 0x1234. The cast turns
    // 0x8000 and above into negative values.
    out[k] = static_cast<std::int16_t>(at[1] | at[2] << 8);
  }
}

void narrow_32_portable(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out) {
  for (std::size_t k = 0; k < count; ++k) {
    const unsigned char* at = in + k * stride;
    // As for 24 bits, but two low bytes are dropped, so the top half starts at at[2].
    out[k] = static_cast<std::int16_t>(at[2] | at[3] << 8);
  }
}

// Cuts towards 0 after scaling by 32768, so 0.5 gives 16384. Values at or beyond full scale are
// caught first, because +1.0 would scale to 32768, one more than 16 bits hold.
std::int16_t from_float(float value) {
  // The test is written as a negation so that NaN, for which each comparison is false, lands here
  // too; the inner test then tells it from the values at or below -1.
  if (!(value > -1.0f)) return static_cast<std::int16_t>(value <= -1.0f ? -32768 : 0);  // NaN carries no signal
  if (value >= 1.0f) return 32767;
  return static_cast<std::int16_t>(value * 32768);
}

void narrow_float_portable(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out) {
  for (std::size_t k = 0; k < count; ++k) {
    float value;
    // Copied rather than read through a float pointer, since the bytes need not be aligned for a
    // float. The value is taken in the machine's own byte order.
    std::memcpy(&value, in + k * stride, sizeof value);
    out[k] = from_float(value);
  }
}

// Means of 4 of what `narrow` makes of mono samples `width` bytes wide.
template <void (*narrow)(const unsigned char*, std::size_t, std::size_t, std::int16_t*), std::size_t width>
void means_of_4_narrowed(const unsigned char* in, std::int16_t* out, std::size_t count) {
  // The step is four samples of `width` bytes, and `width` is also the stride handed to `narrow`,
  // so this works for mono alone.
  for (std::size_t g = 0; g < count; ++g, in += 4 * width) {
    std::int16_t four[4];
    narrow(in, width, 4, four);
    // Samples are narrowed first and averaged afterwards, each step rounding by itself: narrowed
    // values 1, 1, 1, 0 give 3 >> 2 = 0. The SSE2 versions keep this order; averaging at full
    // width first could give other results.
    out[g] = static_cast<std::int16_t>((four[0] + four[1] + four[2] + four[3]) >> 2);
  }
}

void means_of_4_24_portable(const unsigned char* in, std::int16_t* out, std::size_t count) {
  means_of_4_narrowed<narrow_24_portable, 3>(in, out, count);
}

void means_of_4_32_portable(const unsigned char* in, std::int16_t* out, std::size_t count) {
  means_of_4_narrowed<narrow_32_portable, 4>(in, out, count);
}

void means_of_4_float_portable(const unsigned char* in, std::int16_t* out, std::size_t count) {
  means_of_4_narrowed<narrow_float_portable, 4>(in, out, count);
}

// The extremes start from samples[0], so that they are right for blocks all above or all below 0.
// This needs a count of at least 1.
BlockStats block_stats_portable(const std::int16_t* samples, std::size_t count) {
  BlockStats s{0, samples[0], samples[0]};
  for (std::size_t k = 0; k < count; ++k) {
    s.sum += samples[k];
    if (samples[k] < s.lowest) s.lowest = samples[k];
    if (samples[k] > s.highest) s.highest = samples[k];
  }
  return s;
}

// One entry for every kMaskWidth samples, the last one covering whatever remains: with a width of
// 64, 100 samples fill words[0] from 64 and words[1] from 36. A count of 0 writes nothing, so the
// block function is not called on an empty block.
void word_stats_portable(const std::int16_t* samples, std::size_t count, BlockStats* words) {
  for (std::size_t w = 0; w * kMaskWidth < count; ++w) {
    const std::size_t n = count - w * kMaskWidth < kMaskWidth ? count - w * kMaskWidth : kMaskWidth;
    words[w] = block_stats_portable(samples + w * kMaskWidth, n);
  }
}

// Bit k belongs to sample k, so `count` may be at most 64; bits from `count` up stay 0. The
// comparisons are strict: a sample equal to a threshold sets no bit for it.
EdgeMasks edge_masks_portable(const std::int16_t* samples, std::size_t count, std::int16_t high, std::int16_t low,
                              std::int16_t zero) {
  EdgeMasks m{0, 0, 0};
  for (std::size_t k = 0; k < count; ++k) {
    m.high |= static_cast<std::uint64_t>(samples[k] > high) << k;
    m.low |= static_cast<std::uint64_t>(samples[k] < low) << k;
    m.positive |= static_cast<std::uint64_t>(samples[k] > zero) << k;
  }
  return m;
}

void crossing_points_portable(const std::int32_t* sample, const std::int32_t* before, const std::int32_t* after,
                              std::size_t count, float* at) {
  // Draws a straight line between the two values and finds where it meets 0, as a fraction of a
  // sample added to the index. With sample 10, before -100 and after 300, the fraction is -100 /
  // -400 = 0.25 and the result 10.25. `before` and `after` must differ, and with opposite signs
  // the fraction lies between 0 and 1.
  for (std::size_t i = 0; i < count; ++i) {
    const auto from = static_cast<float>(before[i]), to = static_cast<float>(after[i]);
    at[i] = static_cast<float>(sample[i]) + from / (from - to);
  }
}

// Pulse k runs from edge k to edge k + 2, so `edges` must hold count + 2 values. Neighbouring
// pulses overlap by one half: a pulse is tested from every edge, whichever edge the real pulses
// start on.
void pulse_flags_portable(const float* edges, std::size_t count, const PulseLimits& limits, std::uint64_t* shorts,
                          std::uint64_t* longs) {
  // Rounded up to whole words (65 pulses take 2), and cleared here because the loop below just
  // sets bits. Bits past `count` in the last word therefore read as 0.
  for (std::size_t w = 0; w < (count + 63) / 64; ++w) shorts[w] = longs[w] = 0;
  for (std::size_t k = 0; k < count; ++k) {
    // The sum is taken from the outer edges, not as first + second, which could round differently
    // in float; the SSE2 version subtracts the same two edges.
    const float first = edges[k + 1] - edges[k], second = edges[k + 2] - edges[k + 1], sum = edges[k + 2] - edges[k];
    const bool halves =
        first >= limits.half_min && first < limits.half_max && second >= limits.half_min && second < limits.half_max;
    const std::uint64_t bit = std::uint64_t{1} << (k % 64);
    // The ranges include their minimum and leave out their maximum, so ranges that touch do not
    // both claim a length on the border.
    if (halves && sum >= limits.short_min && sum < limits.short_max) shorts[k / 64] |= bit;
    if (halves && sum >= limits.long_min && sum < limits.long_max) longs[k / 64] |= bit;
  }
}

#if MCCONV_SSE2

// An unaligned load: the callers step through the samples from wherever the block starts.
__m128i load(const std::int16_t* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// 16 comparisons' results (two vectors of 8) as 16 bits.
std::uint64_t bits_of(__m128i first, __m128i second) {
  // A comparison leaves 0 or -1 in each lane, which survives the narrowing to bytes unchanged;
  // movemask then takes one bit per byte. The lanes of `first` become bits 0 to 7 and those of
  // `second` bits 8 to 15.
  return static_cast<std::uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(first, second))));
}

// The 8 means of 4 of 32 samples in four vectors: pairs added by a
// multiply-add, then pairs of pairs.
__m128i means_of_4_of(__m128i first, __m128i second, __m128i third, __m128i fourth) {
  const __m128i ones = _mm_set1_epi16(1);
  // The casts to float vectors change no bits: they are there for _mm_shuffle_ps, which picks
  // 32-bit lanes from two registers at once.
  const __m128 a = _mm_castsi128_ps(_mm_madd_epi16(first, ones)), b = _mm_castsi128_ps(_mm_madd_epi16(second, ones));
  const __m128 c = _mm_castsi128_ps(_mm_madd_epi16(third, ones)), d = _mm_castsi128_ps(_mm_madd_epi16(fourth, ones));
  // With a0 to a3 and b0 to b3 as pair sums, the first shuffle gives a0 a2 b0 b2 and the second a1
  // a3 b1 b3. Added, they are a0+a1, a2+a3, b0+b1, b2+b3: the sums of 4 in sample order.
  const __m128i low = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0))),
                                    _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1))));
  const __m128i high = _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(c, d, _MM_SHUFFLE(2, 0, 2, 0))),
                                     _mm_castps_si128(_mm_shuffle_ps(c, d, _MM_SHUFFLE(3, 1, 3, 1))));
  // A mean of 16-bit values fits 16 bits again, so the saturating pack changes nothing.
  return _mm_packs_epi32(_mm_srai_epi32(low, 2), _mm_srai_epi32(high, 2));
}

// Makes 8 means a turn for factors 4 and 2. A factor of 1 skips both loops and goes whole to the
// portable function.
void means_of_sse2(const std::int16_t* in, unsigned factor, std::int16_t* out, std::size_t count) {
  const __m128i ones = _mm_set1_epi16(1);
  std::size_t g = 0;
  if (factor == 4) {
    for (; g + 8 <= count; g += 8, in += 32) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g),
                       means_of_4_of(load(in), load(in + 8), load(in + 16), load(in + 24)));
    }
  } else if (factor == 2) {
    for (; g + 8 <= count; g += 8, in += 16) {
      // The multiply-add by ones adds neighbours in 32 bits, so two samples of 32767 make 65534
      // without wrapping before the shift halves them.
      const __m128i low = _mm_srai_epi32(_mm_madd_epi16(load(in), ones), 1);
      const __m128i high = _mm_srai_epi32(_mm_madd_epi16(load(in + 8), ones), 1);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g), _mm_packs_epi32(low, high));
    }
  }
  // `in` was moved along by the loops while `out` was not, hence the offset on one of them alone.
  means_of_portable(in, factor, out + g, count - g);
}

// Mono 8-bit, 16 at a time: each byte with its top bit flipped is the high
// byte of (in - 128) * 256.
void widen_u8_sse2(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out) {
  std::size_t k = 0;
  if (stride == 1) {
    const __m128i top = _mm_set1_epi8(static_cast<char>(0x80)), zero = _mm_setzero_si128();
    for (; k + 16 <= count; k += 16) {
      const __m128i v = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + k)), top);
      // The zeros come first in the interleave so that they become the low bytes and the samples
      // the high ones; swapped, the sound would be 256 times too quiet and unsigned.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_unpacklo_epi8(zero, v));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k + 8), _mm_unpackhi_epi8(zero, v));
    }
  }
  // For any other stride k is still 0 here, and the portable loop does the whole block.
  widen_u8_portable(in + k * stride, stride, count - k, out + k);
}

// Means of 4 bytes, 8 at a time: each byte added to its neighbour as a
// 16-bit lane, then pairs of those by a multiply-add that also scales them
// by 64.
void means_of_4_u8_sse2(const unsigned char* in, std::int16_t* out, std::size_t count) {
  const __m128i low_bytes = _mm_set1_epi16(0x00FF), sixty_fours = _mm_set1_epi16(64);
  // The bias is subtracted in 32 bits, since the scaled sum reaches 4 * 255 * 64 = 65280, too
  // large for a signed 16-bit lane. After it the range is -32768 to 32512, which the pack keeps
  // exactly.
  const __m128i bias = _mm_set1_epi32(512 * 64);
  std::size_t g = 0;
  const auto sums = [&](const unsigned char* at) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Even bytes are kept by the mask and odd bytes shifted down, so each lane holds a sum of at
    // most 510, well within 16 bits.
    const __m128i pairs = _mm_add_epi16(_mm_and_si128(v, low_bytes), _mm_srli_epi16(v, 8));
    return _mm_sub_epi32(_mm_madd_epi16(pairs, sixty_fours), bias);
  };
  for (; g + 8 <= count; g += 8, in += 32) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g), _mm_packs_epi32(sums(in), sums(in + 16)));
  }
  means_of_4_u8_portable(in, out + g, count - g);
}

// Either channel of stereo, 8 frames at a time: the frame as a 32-bit lane,
// its channel shifted into the low half, signed, and packed back.
void pick_16_sse2(const std::int16_t* in, std::size_t stride, std::size_t count, std::int16_t* out) {
  std::size_t k = 0;
  if (stride == 2) {
    // Each turn reads one sample past its 8 frames' last: one frame more
    // must be there.
    for (; k + 9 <= count; k += 8) {
      // `in` points at the wanted channel's first sample, so that sample sits in the low half of
      // each 32-bit lane whichever channel it is. `b` starts 4 frames after `a`.
      const __m128i a = load(in + 2 * k), b = load(in + 2 * k + 8);
      // Shifting up and back down extends the sign. Without it a sample of -1 would be seen as
      // 65535 and the pack would saturate it to 32767.
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16),
                                                                            _mm_srai_epi32(_mm_slli_epi32(b, 16), 16)));
    }
  }
  pick_16_portable(in + k * stride, stride, count - k, out + k);
}

// The low 16 bits of each 32-bit lane, signed, packed: 8 samples.
__m128i low_halves(__m128i a, __m128i b) {
  // The shift up also throws away what lies in the upper halves; narrow_24 relies on this, as its
  // lanes hold bytes of the next sample there.
  return _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
}

__m128i load_bytes(const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

// Mono 24-bit, 8 at a time: loads from the second byte of samples 0 to 3
// hold them in their first lane and samples 4 to 7 in their last.
void narrow_24_sse2(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out) {
  std::size_t k = 0;
  if (stride == 3) {
    // The last load covers bytes 10 to 25 while 8 samples end at byte 23, so a ninth sample must
    // follow. With a count of 8 the portable loop does them all.
    for (; k + 9 <= count; k += 8) {
      const unsigned char* p = in + 3 * k;
      // The four loads start at the second byte of samples 0, 1, 2 and 3. Twelve bytes on, in the
      // last lane, each meets the second byte of the sample four later: a load from p + 1 has
      // sample 4 at p + 13.
      const __m128i a = load_bytes(p + 1), b = load_bytes(p + 4), c = load_bytes(p + 7), d = load_bytes(p + 10);
      // Collects lane 0 of a, b, c and d in that order, which is samples 0 to 3; the line after
      // does the same with lane 3 for samples 4 to 7.
      const __m128i first = _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
      const __m128i last = _mm_unpackhi_epi64(_mm_unpackhi_epi32(a, b), _mm_unpackhi_epi32(c, d));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), low_halves(first, last));
    }
  }
  narrow_24_portable(in + k * stride, stride, count - k, out + k);
}

// Means of 4 mono 24-bit samples, 8 at a time. The loads of narrow_24 hold
// samples 0 to 3 in their first lane and 4 to 7 in their last; a
// multiply-add by 1 and 0 is each lane's low half, signed; the four added
// are the sums of 4.
void means_of_4_24_sse2(const unsigned char* in, std::int16_t* out, std::size_t count) {
  // As 16-bit halves this is 1, 0 in each lane, so the upper half, which holds the next sample's
  // bytes, is multiplied away.
  const __m128i low_half = _mm_set1_epi32(1);
  const auto sums = [&](const unsigned char* p) {
    // Only lanes 0 and 3 of the result mean anything: they are the sums of samples 0 to 3 and 4 to
    // 7. The middle lanes mix bytes of different samples.
    return _mm_castsi128_ps(_mm_add_epi32(
        _mm_add_epi32(_mm_madd_epi16(load_bytes(p + 1), low_half), _mm_madd_epi16(load_bytes(p + 4), low_half)),
        _mm_add_epi32(_mm_madd_epi16(load_bytes(p + 7), low_half), _mm_madd_epi16(load_bytes(p + 10), low_half))));
  };
  std::size_t g = 0;
  // Each turn reads two bytes past its 32 samples: one group more must be
  // there.
  for (; g + 9 <= count; g += 8, in += 96) {
    // The shuffle keeps lanes 0 and 3 of each operand, dropping the meaningless middle ones. The
    // operands are 24 bytes, or 8 samples, apart, so the four sums come out in order.
    const __m128i low = _mm_castps_si128(_mm_shuffle_ps(sums(in), sums(in + 24), _MM_SHUFFLE(3, 0, 3, 0)));
    const __m128i high = _mm_castps_si128(_mm_shuffle_ps(sums(in + 48), sums(in + 72), _MM_SHUFFLE(3, 0, 3, 0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g),
                     _mm_packs_epi32(_mm_srai_epi32(low, 2), _mm_srai_epi32(high, 2)));
  }
  means_of_4_24_portable(in, out + g, count - g);
}

// Mono 32-bit, 8 at a time: each lane's top half.
void narrow_32_sse2(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out) {
  std::size_t k = 0;
  if (stride == 4) {
    // Eight samples fill the two loads exactly, so unlike the 24-bit loop this one needs no extra
    // sample after them.
    for (; k + 8 <= count; k += 8) {
      const __m128i a = _mm_srai_epi32(load_bytes(in + 4 * k), 16);
      const __m128i b = _mm_srai_epi32(load_bytes(in + 4 * k + 16), 16);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(a, b));
    }
  }
  narrow_32_portable(in + k * stride, stride, count - k, out + k);
}

// Floats held to [-1, 1), scaled and cut toward 0; NaN masked to 0.
__m128i floats_to_16(__m128 v) {
  // This must come before the limits: _mm_max_ps returns its second operand when one is NaN, which
  // would turn NaN into -1, a full-scale sample.
  v = _mm_and_ps(v, _mm_cmpord_ps(v, v));
  // The upper limit is 32767 / 32768, which a float holds exactly and which scales to exactly
  // 32767. A value between it and 1 is cut to 32767 by from_float as well.
  v = _mm_min_ps(_mm_max_ps(v, _mm_set1_ps(-1.0f)), _mm_set1_ps(32767.0f / 32768));
  // The truncating conversion matches the cast in from_float; _mm_cvtps_epi32 would follow the
  // rounding mode, by default to the nearest.
  return _mm_cvttps_epi32(_mm_mul_ps(v, _mm_set1_ps(32768.0f)));
}

// Four 32-bit samples as their top halves, four floats as narrowed.
__m128i narrow_4_32(const unsigned char* at) { return _mm_srai_epi32(load_bytes(at), 16); }
// Like narrow_4_32, this leaves 32-bit lanes whose values already fit 16 bits, as the pack in
// means_of_4_wide_sse2 needs.
__m128i narrow_4_floats(const unsigned char* at) {
  return floats_to_16(_mm_loadu_ps(reinterpret_cast<const float*>(at)));
}

// Mono float, 8 at a time.
void narrow_float_sse2(const unsigned char* in, std::size_t stride, std::size_t count, std::int16_t* out) {
  std::size_t k = 0;
  if (stride == 4) {
    for (; k + 8 <= count; k += 8) {
      const __m128 a = _mm_loadu_ps(reinterpret_cast<const float*>(in + 4 * k));
      const __m128 b = _mm_loadu_ps(reinterpret_cast<const float*>(in + 4 * k + 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + k), _mm_packs_epi32(floats_to_16(a), floats_to_16(b)));
    }
  }
  narrow_float_portable(in + k * stride, stride, count - k, out + k);
}

// Means of 4 mono 32-bit or float samples, 8 at a time: narrowed as
// narrow_32 and narrow_float do, then their means, in the registers; the
// last few as the portable row does them. (The bytes were just read into
// the cache: asking for them ahead, as prefetchnta, made a float file's
// reading slower, 46 against 43 ms.)
template <__m128i (*narrow)(const unsigned char*), void (*rest)(const unsigned char*, std::int16_t*, std::size_t)>
void means_of_4_wide_sse2(const unsigned char* in, std::int16_t* out, std::size_t count) {
  std::size_t g = 0;
  const auto eight = [&](const unsigned char* p) { return _mm_packs_epi32(narrow(p), narrow(p + 16)); };
  for (; g + 8 <= count; g += 8, in += 128) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + g),
                     means_of_4_of(eight(in), eight(in + 32), eight(in + 64), eight(in + 96)));
  }
  // `rest` must read the same sample format as `narrow`, or the last groups of a block would be
  // decoded as something else.
  rest(in, out + g, count - g);
}

// A whole word of 64 samples: sums and extremes in a tree, then across the
// lanes with shifts, so that no lane waits for a scalar loop.
BlockStats word_stats_sse2_whole(const std::int16_t* samples) {
  const __m128i ones = _mm_set1_epi16(1);
  __m128i v[8];
  for (int i = 0; i < 8; ++i) v[i] = load(samples + 8 * i);
  // 64 samples of -32768 add up to -2097152, so the 32-bit lanes cannot overflow.
  __m128i sum = _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(v[0], ones), _mm_madd_epi16(v[1], ones)),
                              _mm_add_epi32(_mm_madd_epi16(v[2], ones), _mm_madd_epi16(v[3], ones)));
  sum = _mm_add_epi32(sum, _mm_add_epi32(_mm_add_epi32(_mm_madd_epi16(v[4], ones), _mm_madd_epi16(v[5], ones)),
                                         _mm_add_epi32(_mm_madd_epi16(v[6], ones), _mm_madd_epi16(v[7], ones))));
  __m128i low = _mm_min_epi16(_mm_min_epi16(_mm_min_epi16(v[0], v[1]), _mm_min_epi16(v[2], v[3])),
                              _mm_min_epi16(_mm_min_epi16(v[4], v[5]), _mm_min_epi16(v[6], v[7])));
  __m128i high = _mm_max_epi16(_mm_max_epi16(_mm_max_epi16(v[0], v[1]), _mm_max_epi16(v[2], v[3])),
                               _mm_max_epi16(_mm_max_epi16(v[4], v[5]), _mm_max_epi16(v[6], v[7])));
  // Folds the upper half onto the lower, then lane 1 onto lane 0. The shifts bring zeros in at the
  // top, which would spoil the minimum and maximum there, but these never reach the lowest lane,
  // the one read at the end.
  sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 8));
  sum = _mm_add_epi32(sum, _mm_srli_si128(sum, 4));
  low = _mm_min_epi16(low, _mm_srli_si128(low, 8));
  high = _mm_max_epi16(high, _mm_srli_si128(high, 8));
  low = _mm_min_epi16(low, _mm_srli_si128(low, 4));
  high = _mm_max_epi16(high, _mm_srli_si128(high, 4));
  low = _mm_min_epi16(low, _mm_srli_si128(low, 2));
  high = _mm_max_epi16(high, _mm_srli_si128(high, 2));
  return {_mm_cvtsi128_si32(sum), static_cast<std::int16_t>(_mm_cvtsi128_si32(low)),
          static_cast<std::int16_t>(_mm_cvtsi128_si32(high))};
}

void word_stats_sse2(const std::int16_t* samples, std::size_t count, BlockStats* words) {
  std::size_t w = 0;
  for (; (w + 1) * kMaskWidth <= count; ++w) words[w] = word_stats_sse2_whole(samples + w * kMaskWidth);
  // Skipped when the samples fill whole words, since block_stats_portable needs at least one
  // sample.
  if (w * kMaskWidth < count) words[w] = block_stats_portable(samples + w * kMaskWidth, count - w * kMaskWidth);
}

EdgeMasks edge_masks_sse2(const std::int16_t* samples, std::size_t count, std::int16_t high, std::int16_t low,
                          std::int16_t zero) {
  // The loop below reads a full word whatever the count, so a shorter block goes to the portable
  // function.
  if (count != kMaskWidth) return edge_masks_portable(samples, count, high, low, zero);
  const __m128i highs = _mm_set1_epi16(high), lows = _mm_set1_epi16(low), zeros = _mm_set1_epi16(zero);
  EdgeMasks m{0, 0, 0};
  for (std::size_t k = 0; k < kMaskWidth; k += 16) {
    const __m128i a = load(samples + k), b = load(samples + k + 8);
    // Each turn yields 16 bits, moved to bit 0, 16, 32 or 48 so that bit k is again sample k.
    m.high |= bits_of(_mm_cmpgt_epi16(a, highs), _mm_cmpgt_epi16(b, highs)) << k;
    m.low |= bits_of(_mm_cmplt_epi16(a, lows), _mm_cmplt_epi16(b, lows)) << k;
    m.positive |= bits_of(_mm_cmpgt_epi16(a, zeros), _mm_cmpgt_epi16(b, zeros)) << k;
  }
  return m;
}

void crossing_points_sse2(const std::int32_t* sample, const std::int32_t* before, const std::int32_t* after,
                          std::size_t count, float* at) {
  std::size_t i = 0;
  for (; i + 4 <= count; i += 4) {
    const auto in = [&](const std::int32_t* values) {
      return _mm_cvtepi32_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(values + i)));
    };
    const __m128 from = in(before), to = in(after);
    // The same conversions and operations in the same order as the portable loop, which finishes
    // the last one to three points.
    _mm_storeu_ps(at + i, _mm_add_ps(in(sample), _mm_div_ps(from, _mm_sub_ps(from, to))));
  }
  crossing_points_portable(sample + i, before + i, after + i, count - i, at + i);
}

void pulse_flags_sse2(const float* edges, std::size_t count, const PulseLimits& limits, std::uint64_t* shorts,
                      std::uint64_t* longs) {
  // Which halves are in range, 64 at a time; a pulse is its two halves.
  const __m128 half_min = _mm_set1_ps(limits.half_min), half_max = _mm_set1_ps(limits.half_max);
  const __m128 short_min = _mm_set1_ps(limits.short_min), short_max = _mm_set1_ps(limits.short_max);
  const __m128 long_min = _mm_set1_ps(limits.long_min), long_max = _mm_set1_ps(limits.long_max);
  for (std::size_t w = 0; w * 64 < count; ++w) {
    const std::size_t from = w * 64, to = count - from < 64 ? count : from + 64;
    std::uint64_t halves = 0, short_sums = 0, long_sums = 0;
    std::size_t k = from;
    for (; k + 4 <= to; k += 4) {
      // The furthest edge read is k + 5, at most count + 1, so this needs no more edges than the
      // portable version.
      const __m128 a = _mm_loadu_ps(edges + k), b = _mm_loadu_ps(edges + k + 1), c = _mm_loadu_ps(edges + k + 2);
      const __m128 half = _mm_sub_ps(b, a), sum = _mm_sub_ps(c, a);
      const unsigned shift = static_cast<unsigned>(k - from);
      // Just the first half of each pulse is tested here; the second half of pulse k is the first
      // of pulse k + 1, and is taken from that bit below.
      halves |= static_cast<std::uint64_t>(
                    _mm_movemask_ps(_mm_and_ps(_mm_cmpge_ps(half, half_min), _mm_cmplt_ps(half, half_max))))
                << shift;
      const __m128 is_short = _mm_and_ps(_mm_cmpge_ps(sum, short_min), _mm_cmplt_ps(sum, short_max));
      const __m128 is_long = _mm_and_ps(_mm_cmpge_ps(sum, long_min), _mm_cmplt_ps(sum, long_max));
      short_sums |= static_cast<std::uint64_t>(_mm_movemask_ps(is_short)) << shift;
      long_sums |= static_cast<std::uint64_t>(_mm_movemask_ps(is_long)) << shift;
    }
    // Reached with work left only in a last word whose pulse count is no multiple of 4.
    for (; k < to; ++k) {
      const float half = edges[k + 1] - edges[k], sum = edges[k + 2] - edges[k];
      const std::uint64_t bit = std::uint64_t{1} << (k - from);
      if (half >= limits.half_min && half < limits.half_max) halves |= bit;
      if (sum >= limits.short_min && sum < limits.short_max) short_sums |= bit;
      if (sum >= limits.long_min && sum < limits.long_max) long_sums |= bit;
    }
    // The word's last pulse's second half is the next word's first.
    const float last = edges[to + 1] - edges[to];
    const std::uint64_t last_half = last >= limits.half_min && last < limits.half_max;
    // The shift brings the next half's bit down to each pulse and leaves the word's top pulse
    // without one, which last_half fills in. With 3 pulses, bits 0 and 1 come from halves 1 and 2,
    // and bit 2 from edges[4] - edges[3].
    const std::uint64_t both = halves & (halves >> 1 | last_half << (to - from - 1));
    shorts[w] = both & short_sums;
    longs[w] = both & long_sums;
  }
}

#endif

// The functions are matched to the fields by position. Several share a signature, such as
// narrow_24, narrow_32 and narrow_float, so the compiler would not notice two of them swapped.
const SampleKernels kPortableRow = {"portable",
                                    means_of_portable,
                                    widen_u8_portable,
                                    means_of_4_u8_portable,
                                    pick_16_portable,
                                    narrow_24_portable,
                                    narrow_32_portable,
                                    narrow_float_portable,
                                    means_of_4_24_portable,
                                    means_of_4_32_portable,
                                    means_of_4_float_portable,
                                    word_stats_portable,
                                    edge_masks_portable,
                                    crossing_points_portable,
                                    pulse_flags_portable};
#if MCCONV_SSE2
// The same order as the portable row. Most of these finish their blocks with the portable
// functions, so a change of rounding or limits in one row has to be made in the other, or results
// would change within a block.
const SampleKernels kSse2Row = {"sse2",
                                means_of_sse2,
                                widen_u8_sse2,
                                means_of_4_u8_sse2,
                                pick_16_sse2,
                                narrow_24_sse2,
                                narrow_32_sse2,
                                narrow_float_sse2,
                                means_of_4_24_sse2,
                                means_of_4_wide_sse2<narrow_4_32, means_of_4_32_portable>,
                                means_of_4_wide_sse2<narrow_4_floats, means_of_4_float_portable>,
                                word_stats_sse2,
                                edge_masks_sse2,
                                crossing_points_sse2,
                                pulse_flags_sse2};
// The order matters: decoder_kernels takes the first row.
const SampleKernels* const kRows[] = {&kSse2Row, &kPortableRow};
#else
const SampleKernels* const kRows[] = {&kPortableRow};
#endif

}  // namespace

// Sets `count` to the number of rows, 2 with SSE2 and 1 without. The array is static, so the
// caller has nothing to free.
const SampleKernels* const* kernel_rows(std::size_t& count) {
  count = sizeof kRows / sizeof kRows[0];
  return kRows;
}

// The choice is made when compiling; the processor is not asked at run time.
const SampleKernels& decoder_kernels() { return *kRows[0]; }

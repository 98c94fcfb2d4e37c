// Edges from samples.
#include "tape/edges.h"

#include "tape/bits.h"
#include "tape/pulses.h"

namespace {

// An edge is where the signal crosses zero, once it has gone this far (of
// the level there) to the other side: noise near zero makes no edges.
constexpr float kHysteresis = 0.2f;
// 1e-4 of full scale: digital silence has no edges.
constexpr std::int32_t kSilenceFloor = 3;

// ---- half pulses from samples ----

// Where, before `at`, the signal (less `zero`) last crossed zero going the
// way it goes at `at`: between two samples, by their values. The search may
// go back past the block into the samples before it, and on into the last
// samples of the earlier calls (the tail, at -1 and before): a piece of the
// recording ends anywhere, often inside a crossing. Where none is found,
// the earliest sample known.
double crossing_before(TapeDecoder& d, const std::int16_t* samples, std::size_t at, std::int32_t zero) {
  const EdgeFinder& e = d.edges;
  const bool rising = samples[at] > zero;
  // Sample i of the call, or of the tail for i < 0.
  const auto value = [&](std::ptrdiff_t i) {
    return i >= 0 ? samples[i] : d.buffers.window[static_cast<std::ptrdiff_t>(kTail) + i];
  };
  auto j = static_cast<std::ptrdiff_t>(at);
  const auto earliest = -static_cast<std::ptrdiff_t>(e.tail_length);
  while (j > earliest && (value(j - 1) > zero) == rising) --j;
  if (j == earliest) return static_cast<double>(earliest);
  const double before = value(j - 1) - zero, after = value(j) - zero;
  return static_cast<double>(j) - 1 + before / (before - after);
}

std::int16_t clamped(std::int32_t value) {
  return static_cast<std::int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}

// A word of `valid` samples of a second copy being skipped, with `edges`
// at the bits set, from sample `word_at` of the recording.
void skip_word(TapeDecoder& d, std::uint64_t edges, std::uint64_t valid, double word_at) {
  const auto count = static_cast<std::uint64_t>(bits_set(edges));
  if (edges != 0) d.edges.last_edge = word_at + highest_bit(edges);
  bool ends = count >= d.skip_edges;
  d.skip_edges = ends ? 0 : d.skip_edges - count;
  // A long half: an edge, then no edge for long_spacing - 1 samples (in
  // this word: a half that runs into the next is not counted).
  std::uint64_t quiet = ~edges & valid;
  for (int k = 1; k < d.skip_long_spacing - 1; ++k) quiet &= (~edges & valid) >> k;
  const bool long_half = (quiet & edges << 1) != 0;
  d.skip_quiet_words = long_half ? 0 : d.skip_quiet_words + 1;
  if (d.skip_quiet_words >= kSkipQuietWords) ends = true;
  if (!ends) return;
  // Read on from the next word as between programs: a pulse starts at the
  // next edge.
  d.skip_edges = 0;
  d.halves.pending = false;
  Chunker& c = d.chunker;
  c.shorts = 0;
  c.length = 0;
  c.in_chunk = c.overflow = false;
}

// An edge whose crossing is after block[after].
inline void add_edge(TapeDecoder& d, const std::int16_t* block, std::int32_t after, std::int32_t zero,
                     std::size_t& edges) {
  DecoderBuffers& b = d.buffers;
  b.crossing_after[edges] = after;
  b.value_before[edges] = block[after] - zero;
  b.value_after[edges] = block[after + 1] - zero;
  ++edges;
}

// An edge at samples[at] whose crossing is further back than the word
// before, or in an earlier block: searched for sample by sample, and put
// in after the others are computed.
void add_odd_edge(TapeDecoder& d, const std::int16_t* samples, std::size_t at, std::size_t start, std::int32_t zero,
                  std::size_t& edges, std::size_t& odd_edges) {
  DecoderBuffers& b = d.buffers;
  b.crossing_after[edges] = 0;
  b.value_before[edges] = 0;
  b.value_after[edges] = -1;
  b.odd_edge[odd_edges] = edges;
  b.odd_edge_at[odd_edges++] = static_cast<float>(crossing_before(d, samples, at, zero) - static_cast<double>(start));
  ++edges;
}

}  // namespace

// Finds the edges in samples[start, end), all of one block, and passes
// them on. In two passes, so that the work of one edge does not wait for
// the last: where the signal goes past the thresholds, then where between
// two samples it crossed zero and the half pulses.
void find_edges(TapeDecoder& d, const std::int16_t* samples, std::size_t start, std::size_t end, std::int32_t zero) {
  EdgeFinder& e = d.edges;
  DecoderBuffers& b = d.buffers;
  e.samples_now = samples;
  e.samples_now_first = e.sample - start;
  e.zero_now = zero;
  const std::int16_t middle = clamped(zero);
  const std::int16_t* block = samples + start;
  std::size_t edges = 0, odd_edges = 0;
  std::uint64_t earlier_positive = 0;
  // The level at a word: the least peak of it and the words on either side,
  // so that where the level falls or rises, the quieter side's edges count.
  const std::size_t words = (end - start + kMaskWidth - 1) / kMaskWidth;
  const auto peak_of = [&](std::size_t w) { return peak_from(b.word_stats[w], zero); };
  std::int32_t before = e.last_word_peak, here = peak_of(0);
  for (std::size_t word = start, w = 0; word < end; word += kMaskWidth, ++w) {
    const std::size_t count = end - word < kMaskWidth ? end - word : kMaskWidth;
    const std::int32_t after = w + 1 < words ? peak_of(w + 1) : here;
    std::int32_t level = before < here ? before : here;
    level = after < level ? after : level;
    const auto hysteresis = static_cast<std::int32_t>(kHysteresis * static_cast<float>(level));
    const std::int32_t threshold = hysteresis > kSilenceFloor ? hysteresis : kSilenceFloor;
    const std::int16_t high = clamped(zero + threshold), low = clamped(zero - threshold);
    before = here;
    here = after;
    const EdgeMasks m = d.kernels->edge_masks(samples + word, count, high, low, middle);
    // Hysteresis: an edge is a sample past one threshold whose last sample
    // past either was past the other. A carry from each high sample runs
    // through the samples between the thresholds and stops at the next
    // sample past one: that one falls if it is low. Into the word comes
    // the level it began at; the recording's first threshold passed sets
    // the level only.
    const std::uint64_t between = ~(m.high | m.low);
    const std::uint64_t falling = ((m.high << 1 | std::uint64_t{e.level > 0}) + between) & m.low;
    const std::uint64_t rising = ((m.low << 1 | std::uint64_t{e.level < 0}) + between) & m.high;
    if (~between != 0) e.level = m.high >> highest_bit(~between) & 1 ? 1 : -1;
    if (d.skip_edges > 0) {
      const std::uint64_t valid = count == kMaskWidth ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
      skip_word(d, falling | rising, valid, static_cast<double>(e.sample + (word - start)));
      earlier_positive = m.positive;
      continue;
    }
    // Falling and rising edges take turns. A falling edge crossed zero
    // after the last positive sample before it; a rising one after the
    // last one not.
    const std::uint64_t any = falling | rising;
    if (any == 0) {
      earlier_positive = m.positive;
      continue;
    }
    const bool falls_first = (falling & any & (0 - any)) != 0;
    std::uint64_t first_edges = falls_first ? falling : rising, second_edges = falls_first ? rising : falling;
    const std::uint64_t first_side = falls_first ? m.positive : ~m.positive, second_side = ~first_side;
    const auto offset = static_cast<std::int32_t>(word - start);
    // The word before, in the same block, is searched too: its bits are
    // for the same zero.
    const std::uint64_t earlier = word > start ? earlier_positive : 0, earlier_negative = word > start ? ~earlier : 0;
    const std::uint64_t first_earlier = falls_first ? earlier : earlier_negative;
    const std::uint64_t second_earlier = falls_first ? earlier_negative : earlier;
    const auto place = [&](int bit, std::uint64_t side, std::uint64_t side_earlier) {
      const std::uint64_t crossed = side & ((std::uint64_t{1} << bit) - 1);
      if (crossed != 0) {
        add_edge(d, block, offset + highest_bit(crossed), zero, edges);
      } else if (side_earlier != 0) {
        add_edge(d, block, offset - static_cast<std::int32_t>(kMaskWidth) + highest_bit(side_earlier), zero, edges);
      } else {
        add_odd_edge(d, samples, word + static_cast<std::size_t>(bit), start, zero, edges, odd_edges);
      }
    };
    while (first_edges != 0) {
      place(lowest_bit(first_edges), first_side, first_earlier);
      first_edges &= first_edges - 1;
      if (second_edges == 0) break;
      place(lowest_bit(second_edges), second_side, second_earlier);
      second_edges &= second_edges - 1;
    }
    earlier_positive = m.positive;
  }
  e.last_word_peak = before;
  // edge_at[0] is for the last edge before the block.
  float* at = b.edge_at + 1;
  d.kernels->crossing_points(b.crossing_after, b.value_before, b.value_after, edges, at);
  for (std::size_t i = 0; i < odd_edges; ++i) at[b.odd_edge[i]] = b.odd_edge_at[i];
  // e.sample is the number of samples[start] in the recording.
  const auto first = static_cast<double>(e.sample);
  halves_from_edges(d, 0, edges, first);
}

std::int32_t level_at(const TapeDecoder& d, double at) {
  const EdgeFinder& e = d.edges;
  if (e.samples_now == nullptr || at < 0) return 0;
  const auto i = static_cast<std::int64_t>(at + 0.5) - static_cast<std::int64_t>(e.samples_now_first);
  if (i >= 0) return e.samples_now[i] - e.zero_now;
  if (-i > static_cast<std::int64_t>(e.tail_length)) return 0;
  return d.buffers.window[static_cast<std::int64_t>(kTail) + i] - e.zero_now;
}

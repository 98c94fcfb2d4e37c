// Edges from samples.
#include "tape/edges.h"

#include <cstring>

#include "tape/bits.h"
#include "tape/hum.h"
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
double crossing_before(const BlockMasks& block, std::size_t at, std::int32_t zero) {
  const std::int16_t* const samples = block.samples;
  const bool rising = samples[at] > zero;
  // Sample i of the call, or of the tail for i < 0.
  const auto value = [&](std::ptrdiff_t i) { return i >= 0 ? samples[i] : block.tail_end[i]; };
  auto j = static_cast<std::ptrdiff_t>(at);
  const auto earliest = -static_cast<std::ptrdiff_t>(block.tail_length);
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
  if (edges != 0) d.edges.finder.last_edge = word_at + highest_bit(edges);
  bool ends = count >= d.hints.skip_edges;
  d.hints.skip_edges = ends ? 0 : d.hints.skip_edges - count;
  // A long half: an edge, then no edge for long_spacing - 1 samples (in
  // this word: a half that runs into the next is not counted).
  std::uint64_t quiet = ~edges & valid;
  for (int k = 1; k < d.hints.skip_long_spacing - 1; ++k) quiet &= (~edges & valid) >> k;
  const bool long_half = (quiet & edges << 1) != 0;
  d.edges.finder.skip_quiet_words = long_half ? 0 : d.edges.finder.skip_quiet_words + 1;
  if (d.edges.finder.skip_quiet_words >= kSkipQuietWords) ends = true;
  if (!ends) return;
  // Read on from the next word as between programs: a pulse starts at the
  // next edge.
  d.hints.skip_edges = 0;
  d.halves.pending = false;
  Chunker& c = d.chunker;
  c.shorts = 0;
  c.length = 0;
  c.in_chunk = c.overflow = false;
}

// An edge whose crossing is after block[after].
inline void add_edge(EdgePlaces& p, const std::int16_t* block, std::int32_t after, std::int32_t zero,
                     std::size_t& edges) {
  p.crossing_after[edges] = after;
  p.value_before[edges] = block[after] - zero;
  p.value_after[edges] = block[after + 1] - zero;
  ++edges;
}

// An edge at samples[at] whose crossing is further back than the word
// before, or in an earlier block: searched for sample by sample, and put
// in after the others are computed.
void add_odd_edge(EdgePlaces& p, const BlockMasks& block, std::size_t at, std::int32_t zero, std::size_t& edges,
                  std::size_t& odd_edges) {
  p.crossing_after[edges] = 0;
  p.value_before[edges] = 0;
  p.value_after[edges] = -1;
  p.odd_edge[odd_edges] = edges;
  p.odd_edge_at[odd_edges++] = static_cast<float>(crossing_before(block, at, zero) - static_cast<double>(block.start));
  ++edges;
}

// The sums and extremes of the `count` samples' words, in the stage's
// word_stats, and of all of them.
BlockStats stats_of_words(EdgeStage& s, const SampleKernels& kernels, const std::int16_t* block, std::size_t count) {
  kernels.word_stats(block, count, s.word_stats);
  BlockStats all{0, block[0], block[0]};
  for (std::size_t w = 0; w < (count + kMaskWidth - 1) / kMaskWidth; ++w) {
    const BlockStats& stats = s.word_stats[w];
    all.sum += stats.sum;
    if (stats.lowest < all.lowest) all.lowest = stats.lowest;
    if (stats.highest > all.highest) all.highest = stats.highest;
  }
  return all;
}

// Where each edge of the block's words from `first_word` on crossed zero,
// into at[0] on: the sample before each crossing first, then (for all of
// them at once) where between it and the next. Returns how many.
//
// An edge's sample is on the far side of zero (past a threshold), so its
// crossing is the last change of side before it, whichever way: bit i of a
// word's changes is set where samples i and i + 1 are on different sides.
std::size_t place_edges(const SampleKernels& kernels, EdgePlaces& p, const BlockMasks& masks, std::size_t first_word,
                        float* at) {
  const std::int32_t zero = masks.zero;
  const std::size_t start = masks.start, end = start + masks.count;
  const std::int16_t* block = masks.samples + start;
  std::size_t edges = 0, odd_edges = 0;
  // The word before, in the same block, is searched too: its bits are for
  // the same zero. Before the block's first, nothing is known.
  std::uint64_t earlier_positive = first_word > 0 ? masks.positive[first_word - 1] : 0;
  bool earlier_known = first_word > 0;
  for (std::size_t word = start + first_word * kMaskWidth, w = first_word; word < end; word += kMaskWidth, ++w) {
    const std::uint64_t positive = masks.positive[w];
    const auto offset = static_cast<std::int32_t>(word - start);
    // Bit 63 would need the next word's first sample: no edge looks at it.
    const std::uint64_t changes = positive ^ positive >> 1;
    const std::uint64_t earlier_changes =
        earlier_known ? earlier_positive ^ (earlier_positive >> 1 | positive << 63) : 0;
    for (std::uint64_t left = masks.edges[w]; left != 0; left &= left - 1) {
      const std::uint64_t crossed = changes & ((left & (0 - left)) - 1);
      if (crossed != 0) {
        add_edge(p, block, offset + highest_bit(crossed), zero, edges);
      } else if (earlier_changes != 0) {
        add_edge(p, block, offset - static_cast<std::int32_t>(kMaskWidth) + highest_bit(earlier_changes), zero, edges);
      } else {
        add_odd_edge(p, masks, word + static_cast<std::size_t>(lowest_bit(left)), zero, edges, odd_edges);
      }
    }
    earlier_positive = positive;
    earlier_known = true;
  }
  kernels.crossing_points(p.crossing_after, p.value_before, p.value_after, edges, at);
  for (std::size_t i = 0; i < odd_edges; ++i) at[p.odd_edge[i]] = p.odd_edge_at[i];
  return edges;
}

// The words of a second copy being skipped, counted from the masks alone;
// returns the first word whose edges are needed.
std::size_t skip_words(TapeDecoder& d, const BlockMasks& masks) {
  const std::size_t words = (masks.count + kMaskWidth - 1) / kMaskWidth;
  std::size_t w = 0;
  for (; w < words && d.hints.skip_edges > 0; ++w) {
    const std::size_t word = w * kMaskWidth, count = masks.count - word < kMaskWidth ? masks.count - word : kMaskWidth;
    const std::uint64_t valid = count == kMaskWidth ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
    skip_word(d, masks.edges[w], valid, static_cast<double>(masks.first + word));
  }
  return w;
}

}  // namespace

void start_edge_stage(EdgeStage& stage, double rate) {
  stage.last_word_peak = 0;
  start_hum_filter(stage.hum, rate);
  stage.level = 0;
  stage.tail_length = stage.staged = 0;
  stage.sample = 0;
}

// The block's words' sums and extremes, hum taken out once a block shows
// it, its zero, then where each word went past its thresholds.
void mark_block(EdgeStage& s, const SampleKernels& kernels, const std::int16_t* samples, std::size_t start,
                std::size_t end, BlockMasks& out) {
  const std::size_t count = end - start, words = (count + kMaskWidth - 1) / kMaskWidth;
  BlockStats stats = stats_of_words(s, kernels, samples + start, count);
  std::int32_t zero = stats.sum / static_cast<std::int32_t>(count);
  if (!s.hum.on && count == kSampleBlock) {
    const std::int32_t peak = peak_from(stats, zero);
    // Only the signal's blocks count, not a pause's noise.
    if (peak > s.hum.loudest) s.hum.loudest = peak;
    const bool loud = 4 * peak >= s.hum.loudest;
    s.hum.blocks = loud && carries_hum(s.word_stats, words, peak) ? s.hum.blocks + 1 : 0;
    s.hum.on = s.hum.blocks >= kHumBlocks;
  }
  if (s.hum.on) {
    remove_hum(s.hum, samples + start, count, out.without_hum);
    samples = out.without_hum;
    start = 0;
    end = count;
    stats = stats_of_words(s, kernels, samples, count);
    zero = stats.sum / static_cast<std::int32_t>(count);
  }
  out.first = s.sample;
  out.count = count;
  out.zero = zero;
  out.samples = samples;
  out.start = start;
  out.tail_end = s.window + kTail;
  out.tail_length = s.tail_length;
  out.loudest = 0, out.quietest = 32767;
  for (std::size_t w = 0; w < words; ++w) {
    const std::int32_t peak = peak_from(s.word_stats[w], zero);
    if (peak > out.loudest) out.loudest = peak;
    if (peak < out.quietest) out.quietest = peak;
  }
  const std::int16_t middle = clamped(zero);
  // The level at a word: the least peak of it and the words on either side,
  // so that where the level falls or rises, the quieter side's edges count.
  const auto peak_of = [&](std::size_t w) { return peak_from(s.word_stats[w], zero); };
  std::int32_t before = s.last_word_peak, here = peak_of(0);
  for (std::size_t word = start, w = 0; word < end; word += kMaskWidth, ++w) {
    const std::size_t in_word = end - word < kMaskWidth ? end - word : kMaskWidth;
    const std::int32_t after = w + 1 < words ? peak_of(w + 1) : here;
    std::int32_t level = before < here ? before : here;
    level = after < level ? after : level;
    const auto hysteresis = static_cast<std::int32_t>(kHysteresis * static_cast<float>(level));
    const std::int32_t threshold = hysteresis > kSilenceFloor ? hysteresis : kSilenceFloor;
    const std::int16_t high = clamped(zero + threshold), low = clamped(zero - threshold);
    before = here;
    here = after;
    const EdgeMasks m = kernels.edge_masks(samples + word, in_word, high, low, middle);
    // Hysteresis: an edge is a sample past one threshold whose last sample
    // past either was past the other. A carry from each high sample runs
    // through the samples between the thresholds and stops at the next
    // sample past one: that one falls if it is low. Into the word comes
    // the level it began at; the recording's first threshold passed sets
    // the level only.
    const std::uint64_t between = ~(m.high | m.low);
    const std::uint64_t falling = ((m.high << 1 | std::uint64_t{s.level > 0}) + between) & m.low;
    const std::uint64_t rising = ((m.low << 1 | std::uint64_t{s.level < 0}) + between) & m.high;
    out.edges[w] = falling | rising;
    out.positive[w] = m.positive;
    if (~between != 0) s.level = m.high >> highest_bit(~between) & 1 ? 1 : -1;
  }
  s.last_word_peak = before;
  // Sample numbers count from the recording's start: the next block's
  // edges are placed from here.
  s.sample += count;
}

void keep_filtered_tail(EdgeStage& s, const BlockMasks& block) {
  if (!s.hum.on) return;
  const std::size_t kept = block.count < kTail ? block.count : kTail;
  std::memcpy(s.window, block.without_hum + block.count - kept, kept * sizeof *s.window);
  s.tail_length = kept;
}

void keep_tail(EdgeStage& s, const std::int16_t* samples, std::size_t count) {
  std::int16_t* const end = s.window + kTail;
  if (s.hum.on) return;  // keep_filtered_tail keeps the filtered ones
  if (count >= kTail) {
    std::memcpy(s.window, samples + count - kTail, kTail * sizeof *samples);
    s.tail_length = kTail;
    return;
  }
  const std::size_t kept = s.tail_length < kTail - count ? s.tail_length : kTail - count;
  std::memmove(end - count - kept, end - kept, kept * sizeof *samples);
  std::memcpy(end - count, samples, count * sizeof *samples);
  s.tail_length = kept + count;
}

// The edges of a second copy being skipped are counted, word by word; the
// rest are placed and become half pulses.
void use_block(TapeDecoder& d) {
  const BlockMasks& masks = d.edges.block;
  EdgeFinder& e = d.edges.finder;
  e.block_now = &masks;
  e.sample = masks.first;
  if (d.trace != nullptr) add_block_level(*d.trace, masks.loudest, masks.quietest);
  const std::size_t first_word = skip_words(d, masks);
  float* const at = e.edge_at + 1;
  const std::size_t edges = place_edges(*d.kernels, d.edges.places, masks, first_word, at);
  halves_from_edges(d, at, edges, static_cast<double>(masks.first));
  // The next block's edges are placed from here.
  e.sample = masks.first + masks.count;
}

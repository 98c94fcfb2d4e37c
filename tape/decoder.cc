// The decoder's entry points: samples gathered into blocks for the stages,
// programs out.
#include "tape/decoder.h"

#include <cmath>
#include <cstring>

#include "tape/edges.h"
#include "tape/programs.h"
#include "tape/pulses.h"
#include "tape/runs.h"

namespace {

// The block's loudest and quietest words, for the caller's trace.
void trace_block(TapeDecoder& d, std::size_t words, std::int32_t zero) {
  std::int32_t loudest = 0, quietest = 32767;
  for (std::size_t w = 0; w < words; ++w) {
    const std::int32_t peak = peak_from(d.buffers.word_stats[w], zero);
    if (peak > loudest) loudest = peak;
    if (peak < quietest) quietest = peak;
  }
  add_block_level(*d.trace, loudest, quietest);
}

// The block samples[start, end): its words' sums and extremes, hum taken
// out once a block shows it, its zero, then its edges.
void read_block_of_samples(TapeDecoder& d, const std::int16_t* samples, std::size_t start, std::size_t end) {
  EdgeFinder& e = d.edges;
  DecoderBuffers& b = d.buffers;
  const std::size_t count = end - start, words = (count + kMaskWidth - 1) / kMaskWidth;
  const auto stats_of_words = [&](const std::int16_t* block) {
    d.kernels->word_stats(block, count, b.word_stats);
    BlockStats all{0, block[0], block[0]};
    for (std::size_t w = 0; w < words; ++w) {
      const BlockStats& s = b.word_stats[w];
      all.sum += s.sum;
      if (s.lowest < all.lowest) all.lowest = s.lowest;
      if (s.highest > all.highest) all.highest = s.highest;
    }
    return all;
  };
  BlockStats s = stats_of_words(samples + start);
  std::int32_t zero = s.sum / static_cast<std::int32_t>(count);
  if (!e.hum.on && count == kSampleBlock) {
    const std::int32_t peak = peak_from(s, zero);
    // Only the signal's blocks count, not a pause's noise.
    if (peak > e.hum.loudest) e.hum.loudest = peak;
    const bool loud = 4 * peak >= e.hum.loudest;
    e.hum.blocks = loud && carries_hum(b.word_stats, words, peak) ? e.hum.blocks + 1 : 0;
    e.hum.on = e.hum.blocks >= kHumBlocks;
  }
  if (e.hum.on) {
    remove_hum(e.hum, samples + start, count, b.without_hum);
    samples = b.without_hum;
    start = 0;
    end = count;
    s = stats_of_words(samples);
    zero = s.sum / static_cast<std::int32_t>(count);
  }
  if (d.trace != nullptr) trace_block(d, words, zero);
  find_edges(d, samples, start, end, zero);
  // Sample numbers count from the recording's start: the next block's
  // edges are placed from here.
  e.sample += count;
  // Without hum, the samples looked back into are the filtered ones.
  if (e.hum.on) {
    const std::size_t kept = count < kTail ? count : kTail;
    std::memcpy(b.window, b.without_hum + count - kept, kept * sizeof *samples);
    e.tail_length = kept;
  }
}

// The tail becomes the last kTail samples read: the old tail's, then the
// `count` at `samples`.
void keep_tail(TapeDecoder& d, const std::int16_t* samples, std::size_t count) {
  std::int16_t* const end = d.buffers.window + kTail;
  EdgeFinder& e = d.edges;
  if (e.hum.on) return;  // read_block_of_samples keeps the filtered ones
  if (count >= kTail) {
    std::memcpy(d.buffers.window, samples + count - kTail, kTail * sizeof *samples);
    e.tail_length = kTail;
    return;
  }
  const std::size_t kept = e.tail_length < kTail - count ? e.tail_length : kTail - count;
  std::memmove(end - count - kept, end - kept, kept * sizeof *samples);
  std::memcpy(end - count, samples, count * sizeof *samples);
  e.tail_length = kept + count;
}

bool program_waits(const TapeDecoder& d) { return d.taken != d.queued; }

}  // namespace

void start_decoding(TapeDecoder& d, double rate, const SampleKernels& kernels) {
  d.kernels = &kernels;
  d.edges = EdgeFinder();
  d.edges.us_per_sample = 1e6 / rate;
  start_hum_filter(d.edges.hum, rate);
  d.halves = HalfSorter();
  d.halves.short_pulse = short_pulse_us(kStandardSignal.pulses) / d.edges.us_per_sample;
  d.chunker = Chunker();
  d.programs = Programs();
  d.body1_length = d.body2_length = 0;
  d.queued = d.taken = 0;
  d.events = 0;
  d.follow_speed_until = 0;
  d.skip_edges = d.skip_quiet_words = 0;
}

// Blocks are always 1,024 samples from the recording's start, whatever the
// pieces it comes in: a block not yet whole waits in the window. A program
// made ready by an edge is taken before the next block: no block holds two
// (they are seconds apart).
std::size_t feed_samples(TapeDecoder& d, const std::int16_t* samples, std::size_t count) {
  EdgeFinder& e = d.edges;
  std::int16_t* const block = d.buffers.window + kTail;
  std::size_t used = 0;
  if (e.staged > 0 && !program_waits(d)) {
    used = kSampleBlock - e.staged < count ? kSampleBlock - e.staged : count;
    std::memcpy(block + e.staged, samples, used * sizeof *samples);
    e.staged += used;
    if (e.staged < kSampleBlock) return used;
    read_block_of_samples(d, block, 0, kSampleBlock);
    keep_tail(d, block, kSampleBlock);
    e.staged = 0;
  }
  // Whole blocks where they are, numbered from `rest`.
  const std::int16_t* const rest = samples + used;
  const std::size_t left = count - used;
  std::size_t i = 0;
  while (left - i >= kSampleBlock && !program_waits(d)) {
    read_block_of_samples(d, rest, i, i + kSampleBlock);
    i += kSampleBlock;
  }
  keep_tail(d, rest, i);
  if (program_waits(d)) return used + i;
  std::memcpy(block, rest + i, (left - i) * sizeof *samples);
  e.staged = left - i;
  return count;
}

void finish_decoding(TapeDecoder& d) {
  EdgeFinder& e = d.edges;
  if (e.staged > 0) {
    read_block_of_samples(d, d.buffers.window + kTail, 0, e.staged);
    e.staged = 0;
  }
  emit_pending_alone(d);
  if (d.chunker.shorts >= kShortRunMin) end_short_run(d, 0);
  end_chunk(d);
  // A recording that stops in the middle of the signal was cut short; one
  // whose signal had ended (silence, as after the last program) was not.
  const double quiet_us = (static_cast<double>(e.sample) - e.last_edge) * e.us_per_sample;
  const bool signal_to_the_end = e.last_edge < 0 || quiet_us < 3 * d.halves.short_pulse * e.us_per_sample;
  finish_programs(d, signal_to_the_end);
}

const DecodedProgram* ready_program(const TapeDecoder& d) {
  return d.taken < d.queued ? &d.buffers.queue[d.taken % kProgramQueue] : nullptr;
}

void drop_program(TapeDecoder& d) {
  if (d.taken < d.queued) ++d.taken;
}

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

// A block's thresholds passed, then its edges, placed where the pulses
// stage reads them.
void read_block_of_samples(TapeDecoder& d, const std::int16_t* samples, std::size_t start, std::size_t end) {
  mark_block(d.edges.marking, *d.kernels, samples, start, end, d.edges.block);
  use_block(d);
  keep_filtered_tail(d.edges.marking, d.edges.block);
}

bool program_waits(const TapeDecoder& d) { return d.programs.taken != d.programs.queued; }

// The caller acts before the next block: a program waits, or the pulses
// are too fast for this rate.
bool must_stop(const TapeDecoder& d) { return program_waits(d) || d.halves.too_fast_since >= 0; }

}  // namespace

void start_decoding(TapeDecoder& d, double rate, const SampleKernels& kernels) {
  d.kernels = &kernels;
  start_edge_stage(d.edges.marking, rate);
  d.edges.finder = EdgeFinder();
  d.edges.finder.us_per_sample = 1e6 / rate;
  d.halves = HalfSorter();
  d.halves.short_pulse = short_pulse_us(kStandardSignal.pulses) / d.edges.finder.us_per_sample;
  d.chunker = Chunker();
  d.programs = Programs();
  d.blocks.lengths[0] = d.blocks.lengths[1] = 0;
  d.programs.queued = d.programs.taken = 0;
  d.hints.events = 0;
  d.hints.follow_speed_until = 0;
  d.hints.skip_edges = d.edges.finder.skip_quiet_words = 0;
}

void restart_decoding(TapeDecoder& d, double rate) {
  const bool found_any = d.programs.found_any;
  start_decoding(d, rate, *d.kernels);
  d.programs.found_any = found_any;
}

double take_too_fast_tone(TapeDecoder& d) {
  HalfSorter& h = d.halves;
  if (h.too_fast_since < 0) return -1;
  const double since = h.too_fast_since;
  h.too_fast_since = -1;
  h.too_fast_told = true;
  return since * d.edges.finder.us_per_sample;
}

double sound_back_us(const TapeDecoder& d) { return d.halves.sound_back * d.edges.finder.us_per_sample; }

double decoded_us(const TapeDecoder& d) {
  return static_cast<double>(d.edges.finder.sample) * d.edges.finder.us_per_sample;
}

bool inside_program(const TapeDecoder& d) {
  const Expect e = d.programs.expect;
  return d.programs.have_header || e == Expect::mark_end || e == Expect::first_copy || e == Expect::second_copy;
}

// Blocks are always 1,024 samples from the recording's start, whatever the
// pieces it comes in: a block not yet whole waits in the window. A program
// made ready by an edge is taken before the next block: no block holds two
// (they are seconds apart).
std::size_t feed_samples(TapeDecoder& d, const std::int16_t* samples, std::size_t count) {
  EdgeStage& e = d.edges.marking;
  std::int16_t* const block = e.window + kTail;
  std::size_t used = 0;
  if (e.staged > 0 && !must_stop(d)) {
    used = kSampleBlock - e.staged < count ? kSampleBlock - e.staged : count;
    std::memcpy(block + e.staged, samples, used * sizeof *samples);
    e.staged += used;
    if (e.staged < kSampleBlock) return used;
    read_block_of_samples(d, block, 0, kSampleBlock);
    keep_tail(e, block, kSampleBlock);
    e.staged = 0;
  }
  // Whole blocks where they are, numbered from `rest`.
  const std::int16_t* const rest = samples + used;
  const std::size_t left = count - used;
  std::size_t i = 0;
  while (left - i >= kSampleBlock && !must_stop(d)) {
    read_block_of_samples(d, rest, i, i + kSampleBlock);
    i += kSampleBlock;
  }
  keep_tail(e, rest, i);
  if (must_stop(d)) return used + i;
  std::memcpy(block, rest + i, (left - i) * sizeof *samples);
  e.staged = left - i;
  return count;
}

void finish_decoding(TapeDecoder& d) {
  EdgeStage& s = d.edges.marking;
  if (s.staged > 0) {
    read_block_of_samples(d, s.window + kTail, 0, s.staged);
    s.staged = 0;
  }
  const EdgeFinder& e = d.edges.finder;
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
  return d.programs.taken < d.programs.queued ? &d.programs.queue[d.programs.taken % kProgramQueue] : nullptr;
}

void drop_program(TapeDecoder& d) {
  if (d.programs.taken < d.programs.queued) ++d.programs.taken;
}

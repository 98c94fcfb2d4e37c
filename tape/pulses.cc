// Pulses from half pulses.
#include "tape/pulses.h"

#include <cmath>

#include "tape/runs.h"
#include "tape/signal_table.h"

namespace {

// A run of shorts this long is a gap: a tape mark ends in at most 41, no
// block holds more than 8.
constexpr std::uint64_t kLeadInShorts = 64;

// A pulse of `sum` samples, short or long, as a short pulse's length: a
// table, not a branch on the kind (as random as the bits, a branch would
// be guessed wrong half the time).
inline double as_short(const double (&in_shorts)[2], Pulse pulse, double sum) {
  return sum * in_shorts[kind(pulse) & 1];
}

// The speed one pulse moves it to: unit += (estimate - unit) / 64, written
// so that each pulse waits one step less for the last one's.
inline double followed(double unit, double estimate) { return unit * (63.0 / 64) + estimate / 64; }

// Follow the tape's speed as it wanders: inside a block, each pulse (of
// `sum` samples) says how long a short pulse is now. Elsewhere noise would
// lead it astray; the gaps calibrate it afresh.
inline void follow_speed(TapeDecoder& d, Pulse pulse, double sum) {
  HalfSorter& h = d.halves;
  if (d.chunker.length >= d.hints.follow_speed_until) return;
  const double unit = h.short_pulse;
  const double in_shorts[2] = {1.0, 1 / h.long_in_shorts};
  const double estimate = as_short(in_shorts, pulse, sum);
  // Pulses more than 20 % off are noise, not speed; but where a short
  // pulse is only 2 or 3 samples (the B series' signal at 8 kHz) one
  // sample is more than that, and leaving out the pulses a sample short
  // would lead the speed astray.
  const double window = unit > 6 ? 0.2 : 1.2 / unit;
  if (estimate > (1 - window) * unit && estimate < (1 + window) * unit) h.short_pulse = followed(unit, estimate);
}

// Halfway between a short pulse and a long, in short pulses.
double middle_of(const HalfSorter& h) { return (1.0 + h.long_in_shorts) / 2; }

// Where a half is no pulse's but a silence's, and a whole too long for a
// long pulse, in long pulses (1.6 and 2.6 shorts, where a long is 1.9).
constexpr double kGoneHalf = 1.6 / 1.9, kTooLong = 2.6 / 1.9;

// Pulses far from the assumed speed are no shorts or longs to it: where
// many halves in a row, outside a copy, pair into wholes of one length,
// that is a gap's shorts, and the speed is taken from them. "One length":
// within a factor of 1.6 of the run's first (one sample either way where a
// pulse is 2 or 3 samples long, while a long is 1.9 or 2 shorts). Within
// 15 % of the speed assumed, the gap calibrates it anyway.
constexpr unsigned kRunPairs = 128;
constexpr double kRunSpread = 1.6, kOtherSignal = 1.3;

// A gap whose shorts are fewer samples than this is read, but hardly (its
// tape mark and blocks often not): the pulses are read at a faster rate.
// The table's signals are 3.75 samples or more at 11 kHz (the B series'
// 340 us short), 3.1 at a speed of 1.2; custom halves of 135 us make 2.98,
// and their header does not read there.
constexpr double kFewestShortSamples = 3.1;

// Pulses too fast for this rate were found, in a tone begun at `since`:
// the caller is told once (feed_samples stops there).
void too_fast_from(HalfSorter& h, double since) {
  if (h.too_fast_since < 0 && !h.too_fast_told) h.too_fast_since = since;
}

void find_speed_of_run(TapeDecoder& d, double length, double start) {
  HalfSorter& h = d.halves;
  const double pair = h.last_half + length;
  const bool alone = h.last_half == 0;  // after plain pulses: no pair yet
  h.last_half = length;
  if (alone) return;
  if (!(pair * kRunSpread > h.run_first && pair < h.run_first * kRunSpread)) {
    // A run broken before it was whole: no steady tone goes back further.
    if (!h.run_done) h.tone_since = start;
    h.run_done = false;
    h.run_start = start;
    h.run_first = h.run_pair = pair;
    h.run_pairs = 1;
    return;
  }
  ++h.run_pairs;
  h.run_pair += pair;
  if (h.run_pairs < kRunPairs) return;
  const double mean = h.run_pair / h.run_pairs;
  h.run_first = h.run_pair = 0;
  h.run_pairs = 0;
  // A tone goes on while its runs are a gap's shorts at some speed read,
  // each near the last: a tape speeding up moves them slowly, another tone
  // before the gap differs at once.
  const bool plausible = plausible_short_pulse(mean * d.edges.finder.us_per_sample);
  if (!plausible || std::fabs(mean - h.tone_pulse) > 0.1 * mean) h.tone_since = h.run_start;
  h.tone_pulse = mean;
  h.run_done = plausible;
  if (plausible) h.dense_blocks = 0;
  if (plausible && mean < kFewestShortSamples) too_fast_from(h, h.tone_since);
  if (!plausible || std::fabs(mean - h.short_pulse) < 0.15 * h.short_pulse) return;
  // Inside a copy the speed is followed pulse by pulse, except where the
  // copy has no length it should end at (no header came) and a gap of
  // another signal begins: shorts well longer than this one's long, or well
  // shorter than its short, which no byte has (a turbo program's block,
  // its header lost, then the standard signal of the next loader).
  const bool other_signal =
      mean > kOtherSignal * h.long_in_shorts * h.short_pulse || mean * kOtherSignal < h.short_pulse;
  if (d.hints.follow_speed_until != 0 && !(d.hints.length_unknown && other_signal)) return;
  h.short_pulse = mean;
  h.pending = false;
  ++d.hints.events;
}

// After pulses of the speed assumed: no run of others goes on across
// them, but a steady tone does.
void end_runs(HalfSorter& h) { h.last_half = h.run_first = h.run_pair = 0, h.run_pairs = 0, h.run_done = true; }

// A short well off the speed assumed: plain pulses are within 20 % of it.
inline void count_off_speed(HalfSorter& h, double sum, double unit) {
  if (sum < 0.8 * unit) {
    ++h.quick_shorts;
    h.quick_sum += sum;
  } else if (sum > 1.2 * unit) {
    ++h.slow_shorts;
  }
}

// A half pulse of `length` samples, from `start`.
void sort_half(TapeDecoder& d, double length, double start) {
  HalfSorter& h = d.halves;
  find_speed_of_run(d, length, start);
  const double unit = h.short_pulse, long_pulse = h.long_in_shorts * unit;
  if (length < 0.2 * unit || length >= kGoneHalf * long_pulse) {
    // A glitch, or no edge for a long while (silence, a dropout). A pulse
    // whose second half ran into silence is a whole pulse.
    const bool gone = length >= kGoneHalf * long_pulse;
    if (gone) {
      h.tone_since = start + length;
      // The first since the last block: where what follows it begins.
      if (h.sound_back * d.edges.finder.us_per_sample <= d.programs.block_end_us) h.sound_back = start + length;
      h.run_done = false;
      emit_pending_alone(d);
    } else {
      h.pending = false;
    }
    on_pulse(d, gone ? kGone : kBad, start);
    return;
  }
  const double middle = middle_of(h) * unit;
  const Pulse half_class = length < middle / 2 ? kShort : kLong;
  if (!h.pending) {
    h.pending = true;
    h.pending_length = length;
    h.pending_class = half_class;
    h.pending_start = start;
    return;
  }
  const double sum = h.pending_length + length;
  // Paired the wrong way, a short's half and a long's make a whole near
  // the middle. Two halves of one kind near it are one pulse a sample
  // longer or shorter than its kind, where a pulse is only a few samples.
  if (std::fabs(sum - middle) < 0.12 * middle && half_class != h.pending_class) {
    // This half starts the next pulse.
    h.pending_length = length;
    h.pending_class = half_class;
    h.pending_start = start;
    return;
  }
  h.pending = false;
  const Pulse pulse = sum < middle ? kShort : kLong;
  // The widths of the pulses inside a copy alone: a pause's hiss makes
  // pulses of every width.
  if (d.trace != nullptr && d.chunker.length < d.hints.follow_speed_until) add_pulse_width(*d.trace, sum / unit);
  if (sum < 0.5 * unit || sum >= kTooLong * long_pulse) {
    on_pulse(d, kBad, h.pending_start);
    return;
  }

  follow_speed(d, pulse, sum);
  if (pulse == kShort) count_off_speed(h, sum, unit);
  on_pulse(d, pulse, h.pending_start);
}

// ---- the widths of a lead-in ----
//
// After a gap (its shorts say how long a short is), a tape mark's longs:
// halves that pair into wholes well longer than a short, each near the
// first. Held back until 16 longs came, they say how long a long is, and
// are then sorted by it; the shorts after them give a short's halves.
// Anything else was no mark: the halves are sorted as they came.
constexpr double kLongerThanShort = 1.3;  // a long, in shorts, at the least
constexpr double kSameLength = 1.15;      // the mark's wholes, each against the first
constexpr unsigned kShortHalves = 32;     // of the shorts after the mark, measured

void sort_held(TapeDecoder& d) {
  LeadInLearner& l = d.halves.learner;
  for (std::size_t i = 0; i < l.held; ++i) sort_half(d, l.halves[i], l.starts[i]);
  l.held = 0;
}

// The mark's longs held: each half but the first (which may be a short's)
// is one of a long's.
void learn_long(TapeDecoder& d) {
  HalfSorter& h = d.halves;
  LeadInLearner& l = h.learner;
  double sums[2] = {0, 0};
  unsigned counts[2] = {0, 0};
  for (std::size_t i = 1; i < l.held; ++i) sums[l.high[i]] += l.halves[i], ++counts[l.high[i]];
  if (counts[0] == 0 || counts[1] == 0) {
    // Which half is high was not seen: each the mean.
    const double mean = (sums[0] + sums[1]) / static_cast<double>(counts[0] + counts[1]);
    h.lead_in.long_low = h.lead_in.long_high = mean;
  } else {
    h.lead_in.long_low = sums[0] / counts[0];
    h.lead_in.long_high = sums[1] / counts[1];
  }
  h.lead_in.known = false;
  h.long_in_shorts = (h.lead_in.long_low + h.lead_in.long_high) / h.short_pulse;
  l.phase = Learning::shorts;
  l.last = l.halves[l.held - 1];
  l.short_halves = 0;
  l.sums[0] = l.sums[1] = 0;
}

// A half of the shorts after the mark's longs: the first that pairs short
// (maybe a long's and a short's) is passed over.
void learn_short(TapeDecoder& d, double length, bool high) {
  HalfSorter& h = d.halves;
  LeadInLearner& l = h.learner;
  const bool short_pair = l.last + length < kLongerThanShort * h.short_pulse;
  l.last = length;
  if (!short_pair) {
    if (l.short_halves > 0) l.phase = Learning::idle;  // the shorts broke off: no widths
    return;
  }
  if (l.short_halves++ == 0) return;
  l.sums[high] += length;
  if (l.short_halves < kShortHalves + 1) return;
  h.lead_in.short_low = l.sums[0] / (kShortHalves / 2);
  h.lead_in.short_high = l.sums[1] / (kShortHalves / 2);
  h.lead_in.known = true;
  l.phase = Learning::idle;
}

// Returns true where the half was held back.
bool learn_lead_in(TapeDecoder& d, double length, double start) {
  HalfSorter& h = d.halves;
  LeadInLearner& l = h.learner;
  const bool high = level_at(d.edges, start + length / 2) > 0;
  if (l.phase == Learning::shorts) {
    learn_short(d, length, high);
    return false;
  }
  if (l.phase == Learning::idle) {
    // In a gap, a half as long as a long's at the least.
    if (d.chunker.shorts < kLeadInShorts || length < kLongerThanShort / 2 * h.short_pulse) return false;
    l.phase = Learning::longs;
    h.one_by_one = true;
  }
  l.halves[l.held] = length, l.starts[l.held] = start, l.high[l.held] = high;
  ++l.held;
  if (l.held >= 3) {
    const double first = l.halves[1] + l.halves[2], pair = l.halves[l.held - 2] + l.halves[l.held - 1];
    if (first < kLongerThanShort * h.short_pulse || pair > kSameLength * first || pair * kSameLength < first) {
      l.phase = Learning::idle;
      h.one_by_one = false;
      sort_held(d);
      return true;
    }
  }
  if (l.held < kLearntHalves) return true;
  learn_long(d);
  sort_held(d);
  // The mark's pulses are of the speed and widths learnt: no run of others
  // goes on across them.
  end_runs(h);
  return true;
}

void on_half(TapeDecoder& d, double length, double start) {
  if (!learn_lead_in(d, length, start)) sort_half(d, length, start);
}

}  // namespace

// ---- pulses from half pulses ----
//
// Two halves make a pulse, which is short or long by its whole length: the
// halves alone are less sure (a sample rate of a few kHz moves each edge by
// up to half a sample; a worn tape makes the halves unequal), but the two
// kinds of pulse differ by almost a factor of two. Which half comes first
// (the polarity) is found where a short meets a long: paired the wrong way,
// a short's low half and a long's high half make a pulse of neither length.

void emit_pending_alone(TapeDecoder& d) {
  HalfSorter& h = d.halves;
  if (!h.pending) return;
  h.pending = false;
  on_pulse(d, h.pending_class, h.pending_start);
}

// The pulses of one block's edges (at, in samples from the recording's
// start). Most pulses are plainly short or long: those are found for the
// whole block at once, and taken two halves at a time. Where a pulse is
// not (a glitch, a dropout, the halves paired the wrong way, the noise
// between programs), or the speed has moved, the halves go one by one.
namespace {

// Plain for every speed within kSpread of the block's first: the
// decisions of on_half for these pulses are then the same.
constexpr double kSpread = 0.03, kTaken = 0.02;

// Halves of 0.25 short pulses to 0.68 long ones (1.3 shorts) make a whole
// of 0.5 to 1.37 longs (2.6 shorts), which is then never a glitch; and
// wholes from 0.8 to 1.2 short pulses (or their long counterparts) are not
// near the middle, and are what the speed follows. In a gap no long is
// plain: the first of a tape mark's is where its widths are learnt.
PulseLimits plain_limits(const HalfSorter& h, double unit, bool in_gap) {
  const double middle = middle_of(h), longs = h.long_in_shorts;
  const double short_max = 0.85 * middle < 1.2 ? 0.85 * middle : 1.2;
  return {static_cast<float>(0.25 * unit * (1 + kSpread)),
          static_cast<float>(1.3 / 1.9 * longs * unit * (1 - kSpread)),
          static_cast<float>(0.8 * unit * (1 + kSpread)),
          static_cast<float>(short_max * unit * (1 - kSpread)),
          in_gap ? 0.0F : static_cast<float>(1.12 * middle * unit * (1 + kSpread)),
          in_gap ? 0.0F : static_cast<float>(1.2 * longs * unit * (1 - kSpread))};
}

// The edges of a block, with the plain pulses among them flagged (flag f:
// the pulse from edge base + f - 1 to base + f + 1).
struct BlockEdges {
  const float* at;
  std::size_t count, base;
  double first;             // the block's first sample
  double slowest, fastest;  // the speeds the flags hold for
};

// A run of plain pulses from edge k, each short or long as its flag says,
// and followed for the speed as on_half would. The state each changes is
// held here; what the rarer steps change (at the end of a chunk or of a
// run of shorts: the calibration, the programs' reader) is read again
// after them. Returns the edge after the run.
std::size_t plain_pulses(TapeDecoder& d, const BlockEdges& e, std::size_t k, double& last) {
  HalfSorter& h = d.halves;
  const float* const at = e.at;
  const float* const before = at - 1;  // before[k] is at[k - 1]
  double unit = h.short_pulse;
  const double in_shorts[2] = {1.0, 1 / h.long_in_shorts};
  std::uint64_t events = d.hints.events;
  std::size_t track_until = d.hints.follow_speed_until;
  while (k + 1 < e.count) {
    const std::size_t flag = k - e.base;
    const unsigned shift = flag % 64;
    const auto is_long = static_cast<unsigned>(h.plain_long[flag / 64] >> shift & 1);
    if (((h.plain_short[flag / 64] >> shift & 1) | is_long) == 0 || unit < e.slowest || unit > e.fastest) break;
    const auto pulse = static_cast<Pulse>(is_long);
    // As follow_speed: the flag says the estimate is in range.
    if (d.chunker.length < track_until) {
      h.short_pulse = unit = followed(unit, as_short(in_shorts, pulse, static_cast<double>(at[k + 1] - before[k])));
    }
    if (d.trace != nullptr && d.chunker.length < track_until) {
      add_pulse_width(*d.trace, static_cast<double>(at[k + 1] - before[k]) / unit);
    }
    on_pulse(d, pulse, last);
    last = e.first + static_cast<double>(at[k + 1]);
    k += 2;
    if (d.hints.events != events) {
      events = d.hints.events;
      unit = h.short_pulse;
      track_until = d.hints.follow_speed_until;
    }
  }
  return k;
}

}  // namespace

namespace {

// Halves of a sample or so are not pulses to the decoder: its samples
// (means of 2 to 16 frames) catch them unevenly, and some edges come a
// sample apart, with longer halves between, in no run of shorts. A block
// dense with edges has a sixteenth of them so close, or more: 1.25
// samples at most, which the table's signals never make at 11 kHz (the B
// series' halves are 1.5 samples and more there; a fast tape's data has
// none). Measured at 11 kHz: halves of 100 us give 60 % of their edges so
// close, 125 us 16 %, 130 us 8 %, a turbo 2x data block 10 %. This many
// such blocks in a row, outside a copy and with no run of shorts found
// between them, are a tone the decoder cannot read: 0.7 s at 11 kHz, a
// sixth of a gap of 200 us shorts.
constexpr std::size_t kDenseEdges = 400;  // of kSampleBlock: halves of 2.56 samples on average
constexpr float kCloseEdges = 1.25F;
constexpr unsigned kDenseBlocks = 8;

std::size_t close_edges(const float* at, std::size_t count) {
  std::size_t close = 0;
  for (std::size_t k = 1; k < count; ++k) close += at[k] - at[k - 1] <= kCloseEdges;
  return close;
}

void find_dense_edges(TapeDecoder& d, const float* at, std::size_t count, double first) {
  HalfSorter& h = d.halves;
  if (count < kDenseEdges || d.hints.follow_speed_until != 0 || 16 * close_edges(at, count) < count) {
    h.dense_blocks = 0;
    return;
  }
  if (h.dense_blocks++ == 0) h.dense_since = first;
  if (h.dense_blocks == kDenseBlocks) too_fast_from(h, h.dense_since);
}

}  // namespace

void halves_from_edges(TapeDecoder& d, float* at, std::size_t count, double first) {
  HalfSorter& h = d.halves;
  double last = d.edges.finder.last_edge;
  std::size_t k = 0;
  find_dense_edges(d, at, count, first);
  if (last < 0 && count > 0) h.tone_since = last = first + at[k++];  // the recording's first edge
  at[-1] = static_cast<float>(last - first);
  const double unit = h.short_pulse;
  const BlockEdges edges{at, count, k, first, unit * (1 - kTaken), unit * (1 + kTaken)};
  const std::size_t pulses = count - k >= 2 ? count - k - 1 : 0;
  const bool in_gap = d.chunker.shorts >= kLeadInShorts;
  d.kernels->pulse_flags(at - 1 + k, pulses, plain_limits(h, unit, in_gap), h.plain_short, h.plain_long);
  h.one_by_one = h.learner.phase != Learning::idle;
  while (k < count) {
    if (!h.pending && !h.one_by_one) {
      const std::size_t plain_from = k;
      k = plain_pulses(d, edges, k, last);
      if (k != plain_from) end_runs(h);
      if (k == count) break;
    }
    const double now = first + static_cast<double>(at[k++]);
    on_half(d, now - last, last);
    last = now;
  }
  d.edges.finder.last_edge = last;
}

// Pulses from half pulses.
#include "tape/pulses.h"

#include <cmath>

#include "tape/runs.h"
#include "tape/signal_table.h"

namespace {

// A long pulse in short ones: 1.9 in the standard signal, 2 in the B
// series'. The reader assumes the standard's; the other is well within the
// margins around it.
constexpr double kLongInShorts =
    static_cast<double>(long_pulse_us(kStandardSignal.pulses)) / short_pulse_us(kStandardSignal.pulses);

// A pulse of `sum` samples, short or long, as a short pulse's length: a
// table, not a branch on the kind (as random as the bits, a branch would
// be guessed wrong half the time).
inline double as_short(Pulse pulse, double sum) {
  static constexpr double kAsShort[2] = {1.0, 1 / kLongInShorts};
  return sum * kAsShort[kind(pulse) & 1];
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
  const double estimate = as_short(pulse, sum);
  // Pulses more than 20 % off are noise, not speed; but where a short
  // pulse is only 2 or 3 samples (the B series' signal at 8 kHz) one
  // sample is more than that, and leaving out the pulses a sample short
  // would lead the speed astray.
  const double window = unit > 6 ? 0.2 : 1.2 / unit;
  if (estimate > (1 - window) * unit && estimate < (1 + window) * unit) h.short_pulse = followed(unit, estimate);
}

// Halfway between a short pulse and a long, in short pulses.
constexpr double kMiddle = (1.0 + kLongInShorts) / 2;

// Pulses far from the assumed speed are no shorts or longs to it: where
// many halves in a row, outside a copy, pair into wholes of one length,
// that is a gap's shorts, and the speed is taken from them. "One length":
// within a factor of 1.6 of the run's first (one sample either way where a
// pulse is 2 or 3 samples long, while a long is 1.9 or 2 shorts). Within
// 15 % of the speed assumed, the gap calibrates it anyway.
constexpr unsigned kRunPairs = 128;
constexpr double kRunSpread = 1.6;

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
  if (d.hints.follow_speed_until != 0 || std::fabs(mean - h.short_pulse) < 0.15 * h.short_pulse) return;
  if (!plausible) return;
  h.short_pulse = mean;
  h.pending = false;
  ++d.hints.events;
}

// A half pulse of `length` samples, from `start`.
void on_half(TapeDecoder& d, double length, double start) {
  HalfSorter& h = d.halves;
  find_speed_of_run(d, length, start);
  const double unit = h.short_pulse;
  if (length < 0.2 * unit || length >= 1.6 * unit) {
    // A glitch, or no edge for a long while (silence, a dropout). A pulse
    // whose second half ran into silence is a whole pulse.
    const bool gone = length >= 1.6 * unit;
    if (gone) {
      h.tone_since = start + length;
      h.run_done = false;
      emit_pending_alone(d);
    } else {
      h.pending = false;
    }
    on_pulse(d, gone ? kGone : kBad, start);
    return;
  }
  const Pulse half_class = length < 0.725 * unit ? kShort : kLong;
  if (!h.pending) {
    h.pending = true;
    h.pending_length = length;
    h.pending_class = half_class;
    h.pending_start = start;
    return;
  }
  const double sum = h.pending_length + length;
  const double middle = kMiddle * unit;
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
  if (sum < 0.5 * unit || sum >= 2.6 * unit) {
    on_pulse(d, kBad, h.pending_start);
    return;
  }

  follow_speed(d, pulse, sum);
  on_pulse(d, pulse, h.pending_start);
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

// Halves of 0.25 to 1.3 short pulses make a whole of 0.5 to 2.6, which is
// then never a glitch; and wholes from 0.8 to 1.2 short pulses (or their
// long counterparts) are not near the middle, and are what the speed
// follows.
PulseLimits plain_limits(double unit) {
  return {static_cast<float>(0.25 * unit * (1 + kSpread)),
          static_cast<float>(1.3 * unit * (1 - kSpread)),
          static_cast<float>(0.8 * unit * (1 + kSpread)),
          static_cast<float>(1.2 * unit * (1 - kSpread)),
          static_cast<float>(1.12 * kMiddle * unit * (1 + kSpread)),
          static_cast<float>(1.2 * kLongInShorts * unit * (1 - kSpread))};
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
      h.short_pulse = unit = followed(unit, as_short(pulse, static_cast<double>(at[k + 1] - before[k])));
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

void halves_from_edges(TapeDecoder& d, float* at, std::size_t count, double first) {
  HalfSorter& h = d.halves;
  double last = d.edges.finder.last_edge;
  std::size_t k = 0;
  if (last < 0 && count > 0) h.tone_since = last = first + at[k++];  // the recording's first edge
  at[-1] = static_cast<float>(last - first);
  const double unit = h.short_pulse;
  const BlockEdges edges{at, count, k, first, unit * (1 - kTaken), unit * (1 + kTaken)};
  const std::size_t pulses = count - k >= 2 ? count - k - 1 : 0;
  d.kernels->pulse_flags(at - 1 + k, pulses, plain_limits(unit), h.plain_short, h.plain_long);
  while (k < count) {
    if (!h.pending) {
      const std::size_t plain_from = k;
      k = plain_pulses(d, edges, k, last);
      // Plain pulses are of the speed assumed: no run of others goes on
      // across them, but a steady tone does.
      if (k != plain_from) h.last_half = h.run_first = h.run_pair = 0, h.run_pairs = 0, h.run_done = true;
      if (k == count) break;
    }
    const double now = first + static_cast<double>(at[k++]);
    on_half(d, now - last, last);
    last = now;
  }
  d.edges.finder.last_edge = last;
}

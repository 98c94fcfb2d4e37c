// Runs of shorts and chunks from pulses, and the calibration from the gaps.
#include "tape/runs.h"

#include "tape/programs.h"
#include "tape/signal_table.h"

namespace {

// A long run of shorts tells how long a short pulse is on this tape: the
// gaps are there to calibrate a loader.
constexpr std::uint64_t kCalibrationShorts = 256;

// Calibrates from the run of shorts so far, which ends at `end` (in
// samples).
void calibrate(TapeDecoder& d, double end) {
  const Chunker& c = d.chunker;
  if (c.shorts < kCalibrationShorts || end <= c.shorts_start) return;
  const double measured = (end - c.shorts_start) / static_cast<double>(c.shorts);
  if (plausible_short_pulse(measured * d.edges.finder.us_per_sample)) d.halves.short_pulse = measured;
}

// Of the shorts since, few are well off a short's length in a gap, even
// through noise and lossy coding (at most one in 256 each way): a run with
// many both well shorter and well longer is the bytes of a faster signal,
// all of whose pulses are shorts to this one. The B series' 340 and 680 us
// pulses are, to the standard signal's 504 us short: a recording begun
// inside one of their programs.
constexpr unsigned kOffSpeedShorts = 16;

bool bytes_of_faster_signal(const TapeDecoder& d) {
  const HalfSorter& h = d.halves;
  return h.quick_shorts >= kOffSpeedShorts && h.slow_shorts >= kOffSpeedShorts &&
         plausible_short_pulse(h.quick_sum / h.quick_shorts * d.edges.finder.us_per_sample);
}

void forget_off_speed(HalfSorter& h) {
  h.quick_shorts = h.slow_shorts = 0;
  h.quick_sum = 0;
}

// The quicker shorts are that signal's: the run ends here, uncalibrated,
// and the pulses from here on are its bytes.
void read_as_faster_signal(TapeDecoder& d, Pulse pulse, double start) {
  Chunker& c = d.chunker;
  d.halves.short_pulse = d.halves.quick_sum / d.halves.quick_shorts;
  forget_off_speed(d.halves);
  ++d.hints.events;
  on_short_run(d, c.shorts, c.shorts_start * d.edges.finder.us_per_sample);
  c.shorts = 0;
  on_pulse(d, pulse, start);
}

}  // namespace

void end_chunk(TapeDecoder& d) {
  Chunker& c = d.chunker;
  ++d.hints.events;
  if (!c.in_chunk) return;
  c.in_chunk = false;
  // Its last pulse: the one before the run of shorts that ends it, or the
  // silence that does.
  c.chunk_end = c.shorts >= kShortRunMin ? c.last_before_run : c.starts[(c.count - 1) % 16];
  if (!c.overflow && c.length > 0) on_chunk(d, reinterpret_cast<const unsigned char*>(d.chunker.pulses), c.length);
  c.length = 0;
  c.overflow = false;
}

void end_short_run(TapeDecoder& d, double end) {
  Chunker& c = d.chunker;
  ++d.hints.events;
  calibrate(d, end);
  on_short_run(d, c.shorts, c.shorts_start * d.edges.finder.us_per_sample);
  c.shorts = 0;
}

// The pulses before the run's kShortRunMin shorts were a chunk; the run
// goes on from here.
void start_run(TapeDecoder& d) {
  Chunker& c = d.chunker;
  c.shorts_start = c.starts[(c.count - kShortRunMin) % 16];
  c.tone_since = d.halves.tone_since;
  c.last_before_run = c.starts[(c.count - kShortRunMin - 1) % 16];
  forget_off_speed(d.halves);
  if (!c.overflow) c.length -= kShortRunMin;  // fewer shorts were bits of a byte
  end_chunk(d);
}

// A pulse while a run of shorts goes on: one more, or its end.
void pulse_after_run(TapeDecoder& d, Pulse pulse, double start) {
  Chunker& c = d.chunker;
  if (kind(pulse) == kShort) {
    // The gap calibrates as it goes, so that the tape mark after it is
    // read at the tape's speed (a fast tape's long pulses are near the
    // middle of the one it is assumed to run at).
    if (c.shorts % kCalibrationShorts == 0) {
      if (bytes_of_faster_signal(d)) {
        read_as_faster_signal(d, pulse, start);
        return;
      }
      forget_off_speed(d.halves);
      calibrate(d, start);
      ++d.hints.events;
    }
    ++c.shorts;
    return;
  }
  end_short_run(d, start);
  on_pulse(d, pulse, start);
}

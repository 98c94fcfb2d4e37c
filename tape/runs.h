// Pulses in, runs of shorts (gaps, the ends of tape marks, separators) and
// the chunks of pulses between them out; the gaps calibrate the speed.
#ifndef TAPE_RUNS_H_
#define TAPE_RUNS_H_

#include <cstdint>

#include "tape/decoder_state.h"

constexpr unsigned kShortRunMin = 12;  // no block holds more than 8 shorts in a row

void end_chunk(TapeDecoder& d);
void end_short_run(TapeDecoder& d, double end);
void start_run(TapeDecoder& d);
void pulse_after_run(TapeDecoder& d, Pulse pulse, double start);

// `start`: where the pulse began, in samples. Called for every pulse, so
// without branches on the kind of pulse, which is as random as the bits.
inline void on_pulse(TapeDecoder& d, Pulse pulse, double start) {
  Chunker& c = d.chunker;
  const bool is_short = kind(pulse) == kShort;
  if (c.shorts >= kShortRunMin) {
    pulse_after_run(d, pulse, start);
    return;
  }
  c.starts[c.count++ % 16] = start;
  c.shorts = (c.shorts + 1) & (std::uint64_t{0} - is_short);
  c.in_chunk = true;
  if (c.length < kChunkCapacity) {
    d.chunker.pulses[c.length++] = pulse;
  } else {
    c.overflow = true;
  }
  if (c.shorts == kShortRunMin) start_run(d);
  // A silence ends the chunk: what it holds is read now, not when the next
  // run of shorts comes (which another signal's may never make).
  if (pulse == kGone) end_chunk(d);
}

#endif  // TAPE_RUNS_H_

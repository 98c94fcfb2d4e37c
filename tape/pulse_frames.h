// Reading a pulse file (pulse_file.h has the format): its runs played as
// 8-bit frames, one a unit, for the sample reader, which takes them as it
// takes a WAV's; and the look of its bytes that tells one from other files.
#ifndef TAPE_PULSE_FRAMES_H_
#define TAPE_PULSE_FRAMES_H_

#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"
#include "tape/signal_table.h"

// The levels of the frames played, as the signal writer's 8-bit samples.
constexpr unsigned char kPulseHigh = 0xE0, kPulseLow = 0x20, kPulseRest = 0x80;

// Plain, without initialisers (start_pulse_frames sets it).
struct PulseFrames {
  unsigned unit_us;         // 0: no pulse file is read
  std::uint64_t low_units;  // the longest half a run holds, in units: where a low run comes to rest
  bool high;                // the level of the run being played
  std::uint64_t played;     // its units played
  std::uint64_t left;       // and those not yet played
  std::size_t at, length;   // bytes of `bytes` taken, and at hand
  unsigned char bytes[16384];
};

// Starts playing a pulse file of `unit_us` units; 0 plays nothing.
void start_pulse_frames(PulseFrames& frames, unsigned unit_us);

// Plays up to `count` frames of the file's next runs at `out`, reading
// `input` as they need. Returns how many: fewer only at its end. Before the
// first run the level is low, as silence is, so a 00h there is silence too.
// A low run plays low for as long as the longest custom half (kLongestHalfUs,
// and a unit for its rounding), then at rest (the middle level),
// as a player's line, coupled through a capacitor, settles in a silence.
// (Held low instead, the silence would pull the decoder's zero, each
// block's mean, down to the low level, and the last pulses before it would
// no longer cross it.)
std::size_t play_pulse_frames(PulseFrames& frames, ByteSource& input, unsigned char* out, std::size_t count);

// True when `length` bytes at the start of a file look like a pulse file of
// `unit_us` units of a tape: of its runs (a byte and the 00h's after it),
// nine in ten or more are of the other level than the run before, no
// shorter than kShortestHalfUs, and high ones no longer than kLongestHalfUs
// and a unit for its rounding (a half pulse of the family, turbo's to the
// longest custom one; a low run may be longer: a gap, a silence). 00h's
// before the first run are silence. No runs at all: true.
bool looks_like_pulse_file(const unsigned char* bytes, std::size_t length, unsigned unit_us);

#endif  // TAPE_PULSE_FRAMES_H_

// A pulse file's runs as frames of sound, one a unit.
#include "tape/pulse_frames.h"

#include <cstring>

namespace {

constexpr unsigned kMostInByte = 127;  // a byte's magnitude; a 00h adds as much

// A run's byte: its level and its units (0 for a 00h, which adds to the run before).
bool is_high(unsigned char b) { return b >= 0x80; }
unsigned units_of(unsigned char b) { return is_high(b) ? 256u - b : b; }

// The next byte of the file into the run being played. False at its end.
bool take_byte(PulseFrames& frames, ByteSource& input) {
  if (frames.at == frames.length) {
    frames.at = 0;
    frames.length = source_read(input, frames.bytes, sizeof frames.bytes);
    if (frames.length == 0) return false;
  }
  const unsigned char b = frames.bytes[frames.at++];
  if (b == 0) {
    frames.left = kMostInByte;
  } else {
    frames.high = is_high(b);
    frames.played = 0;
    frames.left = units_of(b);
  }
  return true;
}

// Plays `n` units of the run at `out`: at its level, but for the part of a
// low run past the longest half, at rest.
void play_units(PulseFrames& frames, unsigned char* out, std::size_t n) {
  std::size_t level = n;
  if (!frames.high && frames.played + n > frames.low_units) {
    level = frames.played < frames.low_units ? static_cast<std::size_t>(frames.low_units - frames.played) : 0;
  }
  std::memset(out, frames.high ? kPulseHigh : kPulseLow, level);
  if (level < n) std::memset(out + level, kPulseRest, n - level);
  frames.played += n;
  frames.left -= n;
}

}  // namespace

void start_pulse_frames(PulseFrames& frames, unsigned unit_us) {
  frames.unit_us = unit_us;
  frames.low_units = unit_us != 0 ? kLongestHalfUs / unit_us + 1 : 0;
  frames.high = false;
  frames.played = frames.left = 0;
  frames.at = frames.length = 0;
}

std::size_t play_pulse_frames(PulseFrames& frames, ByteSource& input, unsigned char* out, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    if (frames.left == 0 && !take_byte(frames, input)) break;
    const std::size_t n = frames.left < count - done ? static_cast<std::size_t>(frames.left) : count - done;
    play_units(frames, out + done, n);
    done += n;
  }
  return done;
}

bool looks_like_pulse_file(const unsigned char* bytes, std::size_t length, unsigned unit_us) {
  std::size_t i = 0, runs = 0, plausible = 0;
  while (i < length && bytes[i] == 0) ++i;  // silence before the first run
  bool high = false;
  for (bool first = true; i < length; first = false) {
    const bool before = high;
    high = is_high(bytes[i]);
    std::uint64_t units = units_of(bytes[i]);
    for (++i; i < length && bytes[i] == 0; ++i) units += kMostInByte;
    const std::uint64_t us = units * unit_us;
    const bool alternates = first || high != before;
    const bool fits = us >= kShortestHalfUs && (!high || us <= kLongestHalfUs + unit_us);
    ++runs;
    plausible += alternates && fits;
  }
  return 10 * plausible >= 9 * runs;
}

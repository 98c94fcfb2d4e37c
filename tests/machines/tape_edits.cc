// Pulses of a tape's levels changed, and the levels written out again.
#include "machines/tape_edits.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace {

// Counts the pulses that come before a block's first byte; the long one is there only in some
// signals.
std::size_t lead_in_pulses(const BlockLeadIn& lead) {
  return lead.gap_shorts + lead.mark_longs + lead.mark_shorts + (lead.long_before_block ? 1 : 0);
}

// A copy: its bytes and checksum, 9 pulses each, and the long that ends it.
std::size_t copy_pulses(std::size_t size) { return 9 * (size + 2) + 1; }

// For 128 bytes a copy is 9 * 130 + 1 = 1171 pulses, so a signal with two copies has 2342 and the
// separator's shorts between them.
std::size_t block_pulses(const TapeSignal& s, std::size_t size) {
  return copy_pulses(size) + (s.copies ? s.copy_separator_shorts + copy_pulses(size) : 0);
}

// Rounds to the nearest sample: 250 us at 44100 Hz is 11.025, so 11 samples.
std::uint64_t samples_of(const TapeLevels& tape, unsigned us) {
  return static_cast<std::uint64_t>(std::llround(us * static_cast<double>(tape.rate) / 1e6));
}

// Low byte first, as WAV files want it: 0x1234 is written as 34 12.
void put16(std::FILE* file, unsigned value) {
  std::fputc(static_cast<int>(value & 0xFF), file);
  std::fputc(static_cast<int>(value >> 8 & 0xFF), file);
}

void put32(std::FILE* file, std::uint64_t value) {
  put16(file, static_cast<unsigned>(value & 0xFFFF));
  put16(file, static_cast<unsigned>(value >> 16 & 0xFFFF));
}

}  // namespace

// Adds up everything recorded before the data, header block included. Pulses count from 0, so this
// sum is itself the index of the first data pulse.
std::size_t data_start_pulse(const TapeSignal& s, std::size_t size, int copy) {
  std::size_t pulse = lead_in_pulses(s.header) + block_pulses(s, kTapeHeaderSize) + (s.header_end_pulse_us ? 1 : 0) +
                      lead_in_pulses(s.data);
  if (copy == 1) pulse += copy_pulses(size) + s.copy_separator_shorts;
  return pulse;
}

void set_pulse(TapeLevels& tape, const TapeSignal& s, std::size_t pulse, bool long_pulse) {
  std::vector<std::uint64_t>& c = tape.changes;
  // Even entries of `changes` are rises and odd ones falls: pulse 5 rises at entry 10, falls at 11
  // and ends with the rise at 12. A pulse with no rise after it has no period to change, so it is
  // left alone.
  if (2 * pulse + 2 >= c.size()) return;
  const std::uint64_t high = samples_of(tape, long_pulse ? s.pulses.long_high_us : s.pulses.short_high_us);
  const std::uint64_t whole = high + samples_of(tape, long_pulse ? s.pulses.long_low_us : s.pulses.short_low_us);
  // Signed, because a long pulse made short pulls the later edges back. With rises at 100 and 140
  // and a new period of 20, the shift is -20 and the next rise moves to 120.
  const std::int64_t shift =
      static_cast<std::int64_t>(whole) - static_cast<std::int64_t>(c[2 * pulse + 2] - c[2 * pulse]);
  c[2 * pulse + 1] = c[2 * pulse] + high;
  for (std::size_t i = 2 * pulse + 2; i < c.size(); ++i) c[i] = static_cast<std::uint64_t>(c[i] + shift);
  // The total moves with the edges, which keeps the silence after the last one at its length.
  tape.samples = static_cast<std::uint64_t>(tape.samples + shift);
}

// The dividing line is halfway between the signal's long and short periods. A pulse with no rise
// after it counts as not long.
bool pulse_is_long(const TapeLevels& tape, const TapeSignal& s, std::size_t pulse) {
  const std::vector<std::uint64_t>& c = tape.changes;
  if (2 * pulse + 2 >= c.size()) return false;
  const double us = (c[2 * pulse + 2] - c[2 * pulse]) * 1e6 / tape.rate;
  return us > (long_pulse_us(s.pulses) + short_pulse_us(s.pulses)) / 2.0;
}

void cut_before(TapeLevels& tape, std::size_t pulse) {
  if (2 * pulse >= tape.changes.size()) return;
  // Must come before the resize, which drops the very entry read here. At 44100 Hz the silence is
  // 4410 samples.
  tape.samples = tape.changes[2 * pulse] + tape.rate / 10;
  tape.changes.resize(2 * pulse);
}

bool write_levels_wav(const TapeLevels& tape, const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  std::fputs("RIFF", file);
  // The RIFF size leaves out its own first 8 bytes, so it is the other 36 of the 44-byte header
  // plus one byte per sample.
  put32(file, 36 + tape.samples);
  std::fputs("WAVEfmt ", file);
  put32(file, 16);
  // PCM, one channel, 8 bits: a sample is one byte, so the byte rate equals the sample rate.
  put16(file, 1), put16(file, 1), put32(file, tape.rate), put32(file, tape.rate), put16(file, 1), put16(file, 8);
  std::fputs("data", file);
  put32(file, tape.samples);
  std::vector<unsigned char> run;
  std::uint64_t at = 0;
  // Goes one step past the last change to write the stretch from there to the end of the tape.
  for (std::size_t i = 0; i <= tape.changes.size(); ++i) {
    const std::uint64_t end = i < tape.changes.size() ? tape.changes[i] : tape.samples;
    // The level is low before the first change and flips at each one, so odd stretches are high.
    // The two values lie equally far from 0x80, the middle of unsigned 8-bit sound.
    run.assign(static_cast<std::size_t>(end - at), i % 2 == 1 ? 0xE0 : 0x20);
    std::fwrite(run.data(), 1, run.size(), file);
    at = end;
  }
  return std::fclose(file) == 0;
}

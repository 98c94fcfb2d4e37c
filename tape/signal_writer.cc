// A signal's row as samples.
#include "tape/signal_writer.h"

#include <cstring>

#include "tape/bits.h"
#include "tape/riff.h"

namespace {

// Levels of 8-bit unsigned PCM: a square wave at three quarters of full
// scale, so that a player's resampling does not clip it; silence in between.
constexpr unsigned char kHigh = 0xE0, kLow = 0x20, kSilence = 0x80;

void flush(SignalWriter& writer) {
  if (writer.used > 0 && !writer.failed && !writer.sink(writer.buffer, writer.used, writer.context)) {
    writer.failed = true;
  }
  writer.used = 0;
}

// The sample nearest to time `us`.
std::uint64_t sample_at(const SignalWriter& writer, std::uint64_t us) { return (us * writer.rate + 500000) / 1000000; }

// Holds `level` until `us`.
void hold(SignalWriter& writer, unsigned char level, std::uint64_t us) {
  std::uint64_t left = sample_at(writer, us) - writer.sample;
  writer.sample += left;
  // A pulse's half is a few dozen samples: one fixed-size store, the rest
  // overwritten by what follows, costs less than a call to memset.
  constexpr std::size_t kShortRun = 32;
  if (left <= kShortRun && sizeof writer.buffer - writer.used >= kShortRun) {
    std::memset(writer.buffer + writer.used, level, kShortRun);
    writer.used += static_cast<std::size_t>(left);
    if (writer.used == sizeof writer.buffer) flush(writer);
    return;
  }
  while (left > 0) {
    const std::size_t room = sizeof writer.buffer - writer.used;
    const std::size_t run = left < room ? static_cast<std::size_t>(left) : room;
    std::memset(writer.buffer + writer.used, level, run);
    writer.used += run;
    left -= run;
    if (writer.used == sizeof writer.buffer) flush(writer);
  }
}

void pulse_of(SignalWriter& writer, unsigned high_us, unsigned low_us) {
  const std::uint64_t start = writer.time_us;
  hold(writer, kHigh, start + high_us);
  writer.time_us = start + high_us + low_us;
  hold(writer, kLow, writer.time_us);
}

// A bit's pulse: looked up, not branched on (the bits are as random as the
// data).
void pulse(SignalWriter& writer, bool one) {
  const std::uint64_t start = writer.time_us;
  hold(writer, kHigh, start + writer.high_us[one]);
  writer.time_us = start + writer.pulse_us[one];
  hold(writer, kLow, writer.time_us);
}

void pulses(SignalWriter& writer, bool one, unsigned count) {
  for (unsigned i = 0; i < count; ++i) pulse(writer, one);
}

void silence(SignalWriter& writer, unsigned us) {
  writer.time_us += us;
  hold(writer, kSilence, writer.time_us);
}

void byte(SignalWriter& writer, unsigned value) {
  pulse(writer, true);
  for (int bit = 7; bit >= 0; --bit) pulse(writer, ((value >> bit) & 1) != 0);
}

void copy(SignalWriter& writer, const unsigned char* bytes, std::size_t length, std::uint16_t checksum) {
  for (std::size_t i = 0; i < length; ++i) byte(writer, bytes[i]);
  byte(writer, checksum >> 8);
  byte(writer, checksum & 0xFF);
}

// A block's lead-in, the block and its copy if the signal has one, each
// copy followed by a long.
void block(SignalWriter& writer, const BlockLeadIn& lead, const unsigned char* bytes, std::size_t length) {
  pulses(writer, false, lead.gap_shorts);
  pulses(writer, true, lead.mark_longs);
  pulses(writer, false, lead.mark_shorts);
  if (lead.long_before_block) pulse(writer, true);
  const std::uint16_t checksum = tape_checksum(bytes, length);
  copy(writer, bytes, length, checksum);
  pulse(writer, true);
  if (!writer.signal->copies) return;
  pulses(writer, false, writer.signal->copy_separator_shorts);
  copy(writer, bytes, length, checksum);
  pulse(writer, true);
}

std::uint64_t ones_of(const unsigned char* bytes, std::size_t length) {
  std::uint64_t ones = 0;
  for (std::size_t i = 0; i < length; ++i) ones += static_cast<std::uint64_t>(ones_in_byte(bytes[i]));
  return ones;
}

}  // namespace

std::uint64_t recording_samples(const TapeSignal& signal, const TapeProgram* programs, std::size_t count,
                                unsigned rate) {
  std::uint64_t us = kTrailingSilenceUs;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint64_t header_ones = ones_of(programs[i].header, kTapeHeaderSize);
    const std::uint64_t data_ones = ones_of(programs[i].data, programs[i].size);
    us += program_duration_us(signal, header_ones, data_ones, programs[i].size);
    if (i > 0) us += signal.program_pause_us;
  }
  return (us * rate + 500000) / 1000000;
}

void start_recording(SignalWriter& writer, const TapeSignal& signal, unsigned rate, std::uint64_t samples,
                     ByteSink sink, void* context) {
  writer.signal = &signal;
  writer.high_us[0] = signal.pulses.short_high_us, writer.high_us[1] = signal.pulses.long_high_us;
  writer.pulse_us[0] = short_pulse_us(signal.pulses), writer.pulse_us[1] = long_pulse_us(signal.pulses);
  writer.rate = rate;
  writer.time_us = writer.sample = 0;
  writer.sink = sink;
  writer.context = context;
  writer.failed = false;
  writer.used = kWavHeaderSize;
  put_wav_header(writer.buffer, rate, samples);
}

void write_program(SignalWriter& writer, const TapeProgram& program, bool first) {
  const TapeSignal& signal = *writer.signal;
  if (!first && signal.program_pause_us > 0) silence(writer, signal.program_pause_us);
  block(writer, signal.header, program.header, kTapeHeaderSize);
  if (signal.header_end_pulse_us > 0) pulse_of(writer, signal.header_end_pulse_us, signal.header_end_pulse_us);
  silence(writer, signal.header_pause_us);
  block(writer, signal.data, program.data, program.size);
}

bool finish_recording(SignalWriter& writer) {
  silence(writer, kTrailingSilenceUs);
  // RIFF pads a chunk of odd size to an even one with a 0, not a sample.
  if ((writer.sample & 1) != 0) {
    if (writer.used == sizeof writer.buffer) flush(writer);
    writer.buffer[writer.used++] = 0;
  }
  flush(writer);
  return !writer.failed;
}

Recorded write_recording(SignalWriter& writer, const TapeSignal& signal, const TapeProgram* programs, std::size_t count,
                         unsigned rate, ByteSink sink, void* context) {
  const std::uint64_t samples = recording_samples(signal, programs, count, rate);
  if (!fits_in_wav(samples)) return Recorded::too_long;
  start_recording(writer, signal, rate, samples, sink, context);
  for (std::size_t i = 0; i < count && !writer.failed; ++i) write_program(writer, programs[i], i == 0);
  return finish_recording(writer) ? Recorded::whole : Recorded::write_failed;
}

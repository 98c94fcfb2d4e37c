// The signal as samples.
#include "formats/wav_write.h"

#include <cstring>

#include "formats/tape_signal.h"

namespace {

// Levels of 8-bit unsigned PCM: a square wave at three quarters of full
// scale, so that a player's resampling does not clip it; silence in between.
constexpr unsigned char kHigh = 0xE0, kLow = 0x20, kSilence = 0x80;

// Lowest byte first, as WAV fields are: 1000 (0x3E8) becomes E8 03 00 00.
void put32(unsigned char* out, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(value >> (8 * i));
}

void put16(unsigned char* out, unsigned value) {
  out[0] = static_cast<unsigned char>(value);
  out[1] = static_cast<unsigned char>(value >> 8);
}

// After the sink fails once it is not called again, but the buffer is still emptied, so hold()
// keeps finding room and its loop still ends.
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
  // Counted from the absolute time, so rounding does not add up. At 44100 Hz a short pulse is 22.2
  // samples: the first ends at sample 22, the fifth at 111, not 110. `us` must not lie before the
  // previous call's, or the unsigned difference wraps.
  std::uint64_t left = sample_at(writer, us) - writer.sample;
  writer.sample += left;
  // A pulse's half is a few dozen samples: one fixed-size store, the rest
  // overwritten by what follows, costs less than a call to memset.
  constexpr std::size_t kShortRun = 32;
  // The store always writes 32 bytes, so that much room is needed even for a shorter run; near the
  // buffer's end the loop below does the work.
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
    // Flushing as soon as the buffer is full means `room` is never 0 at the top of the loop, which
    // would otherwise not advance.
    if (writer.used == sizeof writer.buffer) flush(writer);
  }
}

// Both halves are timed from the same start, so a 1 is high until 464 us and low until 958 us.
void pulse(SignalWriter& writer, bool one) {
  const std::uint64_t start = writer.time_us;
  hold(writer, kHigh, start + (one ? kLongHighUs : kShortHighUs));
  writer.time_us = start + (one ? kLongPulseUs : kShortPulseUs);
  hold(writer, kLow, writer.time_us);
}

void pulses(SignalWriter& writer, bool one, unsigned count) {
  for (unsigned i = 0; i < count; ++i) pulse(writer, one);
}

void silence(SignalWriter& writer, unsigned us) {
  writer.time_us += us;
  hold(writer, kSilence, writer.time_us);
}

// Nine pulses: 0x41 is a long, then short, long, five shorts and a long.
void byte(SignalWriter& writer, unsigned value) {
  pulse(writer, true);
  for (int bit = 7; bit >= 0; --bit) pulse(writer, ((value >> bit) & 1) != 0);
}

// The checksum goes out high byte first, each half as an ordinary byte with its own leading long:
// 300 is sent as 0x01, 0x2C.
void copy(SignalWriter& writer, const unsigned char* bytes, std::size_t length, std::uint16_t checksum) {
  for (std::size_t i = 0; i < length; ++i) byte(writer, bytes[i]);
  byte(writer, checksum >> 8);
  byte(writer, checksum & 0xFF);
}

void block(SignalWriter& writer, const unsigned char* bytes, std::size_t length) {
  const std::uint16_t checksum = tape_checksum(bytes, length);
  copy(writer, bytes, length, checksum);
  pulse(writer, true);
  pulses(writer, false, kCopySeparatorShorts);
  copy(writer, bytes, length, checksum);
  pulse(writer, true);
}

// Each step clears the lowest 1 bit: 0xB0, 0xA0, 0x80, 0 counts three. The total is not cut to 16
// bits like tape_checksum's, because the duration needs the full count.
void ones_of(const unsigned char* bytes, std::size_t length, std::uint64_t& ones) {
  ones = 0;
  for (std::size_t i = 0; i < length; ++i) {
    for (unsigned value = bytes[i]; value != 0; value &= value - 1) ++ones;
  }
}

}  // namespace

// The WAV header states the length before any sound is written, so it is worked out here from the
// 1 bits. The trailing silence counts once, not per program, and the rounding is that of
// sample_at, so the result equals the writer's final sample number.
std::uint64_t recording_samples(const TapeProgram* programs, std::size_t count, unsigned rate) {
  std::uint64_t us = kTrailingSilenceUs;
  for (std::size_t i = 0; i < count; ++i) {
    std::uint64_t header_ones = 0, data_ones = 0;
    ones_of(programs[i].header, kTapeHeaderSize, header_ones);
    ones_of(programs[i].data, programs[i].size, data_ones);
    us += program_duration_us(header_ones, data_ones, programs[i].size);
  }
  return (us * rate + 500000) / 1000000;
}

// The RIFF size field holds the data plus the header less 8 bytes, and that sum must fit in 32
// bits.
bool fits_in_wav(std::uint64_t samples) { return samples <= 0xFFFFFFFFu - (kWavHeaderSize - 8); }

// Only places the header in the buffer; it reaches the sink with the first flush. `samples` must
// have passed fits_in_wav, as it is cut to 32 bits here.
void start_recording(SignalWriter& writer, unsigned rate, std::uint64_t samples, ByteSink sink, void* context) {
  writer.rate = rate;
  writer.time_us = writer.sample = 0;
  writer.sink = sink;
  writer.context = context;
  writer.failed = false;
  writer.used = kWavHeaderSize;
  unsigned char* header = writer.buffer;
  const auto data = static_cast<std::uint32_t>(samples);
  std::memcpy(header, "RIFF", 4);
  put32(header + 4, data + static_cast<std::uint32_t>(kWavHeaderSize - 8));
  std::memcpy(header + 8, "WAVEfmt ", 8);
  put32(header + 16, 16);
  put16(header + 20, 1);  // PCM
  put16(header + 22, 1);  // mono
  put32(header + 24, rate);
  put32(header + 28, rate);  // bytes a second
  put16(header + 32, 1);     // bytes a frame
  put16(header + 34, 8);     // bits a sample
  std::memcpy(header + 36, "data", 4);
  put32(header + 40, data);
}

// The order and counts here and in block() must stay in step with program_duration_us, or the
// length in the header no longer matches the sound written.
void write_program(SignalWriter& writer, const TapeProgram& program) {
  pulses(writer, false, kLongGapShorts);
  pulses(writer, true, kLongMarkPulses);
  pulses(writer, false, kLongMarkPulses);
  pulse(writer, true);
  block(writer, program.header, kTapeHeaderSize);
  silence(writer, kMotorPauseUs);
  pulses(writer, false, kShortGapShorts);
  pulses(writer, true, kShortMarkPulses);
  pulses(writer, false, kShortMarkPulses);
  pulse(writer, true);
  block(writer, program.data, program.size);
}

// The last, partly filled buffer goes out only here. The result covers every sink call since
// start_recording, because `failed` stays set.
bool finish_recording(SignalWriter& writer) {
  silence(writer, kTrailingSilenceUs);
  flush(writer);
  return !writer.failed;
}

// A recording that is too long is refused before the sink gets a single byte. After a failed write
// the remaining programs are not generated.
Recorded write_recording(SignalWriter& writer, const TapeProgram* programs, std::size_t count, unsigned rate,
                         ByteSink sink, void* context) {
  const std::uint64_t samples = recording_samples(programs, count, rate);
  if (!fits_in_wav(samples)) return Recorded::too_long;
  start_recording(writer, rate, samples, sink, context);
  for (std::size_t i = 0; i < count && !writer.failed; ++i) write_program(writer, programs[i]);
  return finish_recording(writer) ? Recorded::whole : Recorded::write_failed;
}

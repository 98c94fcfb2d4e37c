// A signal's row as samples.
#include "tape/signal_writer.h"

#include <cstring>

#include "tape/bits.h"
#include "tape/riff.h"
#include "tape/turbo_record.h"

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

// Holds `level` until sample `end`.
void hold_to(SignalWriter& writer, unsigned char level, std::uint64_t end) {
  std::uint64_t left = end - writer.sample;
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

void even_pulse(SignalWriter& writer, unsigned half_us) {
  const std::uint64_t start = writer.time_us;
  hold_to(writer, writer.first, sample_at(writer, start + half_us));
  writer.time_us = start + 2 * half_us;
  hold_to(writer, writer.second, sample_at(writer, writer.time_us));
}

// A bit's pulse: looked up, not branched on (the bits are as random as the
// data).
void pulse(SignalWriter& writer, bool one) {
  const std::uint64_t start = writer.time_us;
  hold_to(writer, writer.first, sample_at(writer, start + writer.high_us[one]));
  writer.time_us = start + writer.pulse_us[one];
  hold_to(writer, writer.second, sample_at(writer, writer.time_us));
}

void use_widths(SignalWriter& writer, const PulseWidths& widths) {
  writer.high_us[0] = widths.short_high_us, writer.high_us[1] = widths.long_high_us;
  writer.pulse_us[0] = short_pulse_us(widths), writer.pulse_us[1] = long_pulse_us(widths);
}

void byte(SignalWriter& writer, unsigned value) {
  pulse(writer, true);
  for (int bit = 7; bit >= 0; --bit) pulse(writer, ((value >> bit) & 1) != 0);
}

SoundPart pulses_part(const TapeSignal& signal, bool one, unsigned count) {
  return {SoundPartKind::pulses, &signal.pulses, one, count, nullptr, 0, 0};
}
SoundPart silence_part(unsigned us) { return {SoundPartKind::silence, nullptr, false, us, nullptr, 0, 0}; }

// A block's lead-in, the block and its copy if the signal has one, each
// copy followed by a long.
SoundPart* block_parts(SoundPart* part, const TapeSignal& signal, const BlockLeadIn& lead, const unsigned char* bytes,
                       std::size_t length) {
  const SoundPart copy = {SoundPartKind::bytes, &signal.pulses, false, 0, bytes, length, tape_checksum(bytes, length)};
  *part++ = pulses_part(signal, false, lead.gap_shorts);
  *part++ = pulses_part(signal, true, lead.mark_longs);
  *part++ = pulses_part(signal, false, lead.mark_shorts);
  *part++ = pulses_part(signal, true, lead.long_before_block ? 1 : 0);
  *part++ = copy;
  *part++ = pulses_part(signal, true, 1);
  if (!signal.copies) return part;
  *part++ = pulses_part(signal, false, signal.copy_separator_shorts);
  *part++ = copy;
  *part++ = pulses_part(signal, true, 1);
  return part;
}

// One program's parts in `signal`, at `part`: its header and data blocks.
SoundPart* one_program_parts(SoundPart* part, const TapeSignal& signal, const TapeProgram& program) {
  part = block_parts(part, signal, signal.header, program.header, kTapeHeaderSize);
  if (signal.header_end_pulse_us > 0) {
    *part++ = {SoundPartKind::even_pulse, nullptr, false, signal.header_end_pulse_us, nullptr, 0, 0};
  }
  if (signal.header_pause_us > 0) *part++ = silence_part(signal.header_pause_us);
  return block_parts(part, signal, signal.data, program.data, program.size);
}

// The parts of program `index` of `programs`, or of the trailing silence
// after the last one (`index` == `count`), at `parts`; a turbo signal's
// loader first, its header made in `loader_header`. Returns how many.
std::size_t program_parts(const TapeSignal& signal, const TapeProgram* programs, std::size_t count, std::size_t index,
                          SoundPart* parts, unsigned char* loader_header) {
  SoundPart* part = parts;
  if (index == count) {
    *part++ = silence_part(kTrailingSilenceUs);
  } else {
    const TapeProgram& program = programs[index];
    if (index > 0 && signal.program_pause_us > 0) *part++ = silence_part(signal.program_pause_us);
    if (signal.turbo != nullptr) {
      const LoaderBody& loader = *signal.turbo->loader;
      turbo_loader_header(program.header, loader, loader_header);
      part = one_program_parts(part, *signal.turbo->signal, {loader_header, loader.bytes, loader.size});
      *part++ = silence_part(signal.turbo->pause_us);
    }
    part = one_program_parts(part, signal, program);
  }
  return static_cast<std::size_t>(part - parts);
}

void lay_out_program(SignalWriter& writer) {
  writer.part_count =
      program_parts(*writer.signal, writer.programs, writer.count, writer.program, writer.parts, writer.loader_header);
  writer.part = writer.index = 0;
}

std::uint64_t ones_of(const unsigned char* bytes, std::size_t length) {
  std::uint64_t ones = 0;
  for (std::size_t i = 0; i < length; ++i) ones += static_cast<std::uint64_t>(ones_in_byte(bytes[i]));
  return ones;
}

// How long a part sounds: each byte a long and its bits, the checksum's
// two bytes too.
std::uint64_t part_us(const SoundPart& part) {
  const std::uint64_t long_us = part.widths != nullptr ? long_pulse_us(*part.widths) : 0;
  const std::uint64_t short_us = part.widths != nullptr ? short_pulse_us(*part.widths) : 0;
  switch (part.kind) {
    case SoundPartKind::pulses: return part.count * (part.one ? long_us : short_us);
    case SoundPartKind::bytes: {
      const std::uint64_t bytes = part.length + 2;
      const std::uint64_t ones = ones_of(part.bytes, part.length) +
                                 static_cast<std::uint64_t>(ones_in_byte(part.checksum >> 8)) +
                                 static_cast<std::uint64_t>(ones_in_byte(part.checksum & 0xFF));
      return bytes * long_us + ones * long_us + (bytes * 8 - ones) * short_us;
    }
    case SoundPartKind::even_pulse: return 2 * std::uint64_t{part.count};
    case SoundPartKind::silence: return part.count;
  }
  return 0;
}

// Writes on in `part` until it is whole (true) or `until` samples are made.
bool write_part(SignalWriter& writer, const SoundPart& part, std::uint64_t until) {
  std::size_t& index = writer.index;
  if (part.widths != nullptr) use_widths(writer, *part.widths);
  switch (part.kind) {
    case SoundPartKind::pulses:
      for (; index < part.count && writer.sample < until; ++index) pulse(writer, part.one);
      return index == part.count;
    case SoundPartKind::bytes:
      for (; index < part.length && writer.sample < until; ++index) byte(writer, part.bytes[index]);
      if (index == part.length && writer.sample < until) byte(writer, part.checksum >> 8), ++index;
      if (index == part.length + 1 && writer.sample < until) byte(writer, part.checksum & 0xFF), ++index;
      return index == part.length + 2;
    case SoundPartKind::even_pulse: even_pulse(writer, part.count); return true;
    case SoundPartKind::silence:
      if (index == 0) {
        writer.time_us += part.count;
        writer.silence_end = sample_at(writer, writer.time_us);
        index = 1;
      }
      hold_to(writer, kSilence, until < writer.silence_end ? until : writer.silence_end);
      return writer.sample == writer.silence_end;
  }
  return true;
}

}  // namespace

std::uint64_t recording_samples(const TapeSignal& signal, const TapeProgram* programs, std::size_t count,
                                unsigned rate) {
  // From the parts the sound is written from, so that the two agree.
  std::uint64_t us = 0;
  SoundPart parts[kMostSoundParts];
  unsigned char loader_header[kTapeHeaderSize];
  for (std::size_t i = 0; i <= count; ++i) {
    const std::size_t n = program_parts(signal, programs, count, i, parts, loader_header);
    for (std::size_t k = 0; k < n; ++k) us += part_us(parts[k]);
  }
  return (us * rate + 500000) / 1000000;
}

Recorded start_recording(SignalWriter& writer, const TapeSignal& signal, const TapeProgram* programs, std::size_t count,
                         unsigned rate, ByteSink sink, void* context) {
  writer.samples = recording_samples(signal, programs, count, rate);
  if (!fits_in_wav(writer.samples)) return Recorded::too_long;
  writer.signal = &signal;
  use_widths(writer, signal.pulses);
  writer.first = signal.inverted ? kLow : kHigh, writer.second = signal.inverted ? kHigh : kLow;
  writer.rate = rate;
  writer.time_us = writer.sample = 0;
  writer.programs = programs;
  writer.count = count;
  writer.program = 0;
  lay_out_program(writer);
  writer.sink = sink;
  writer.context = context;
  writer.failed = false;
  writer.used = kWavHeaderSize;
  put_wav_header(writer.buffer, rate, writer.samples);
  return Recorded::whole;
}

bool write_samples(SignalWriter& writer, std::uint64_t until) {
  while (writer.program <= writer.count && writer.sample < until && !writer.failed) {
    if (!write_part(writer, writer.parts[writer.part], until)) continue;
    if (++writer.part < writer.part_count) {
      writer.index = 0;
      continue;
    }
    ++writer.program;
    if (writer.program <= writer.count) lay_out_program(writer);
    // RIFF pads a chunk of odd size to an even one with a 0, not a sample.
    if (writer.program > writer.count && (writer.sample & 1) != 0) {
      if (writer.used == sizeof writer.buffer) flush(writer);
      writer.buffer[writer.used++] = 0;
    }
  }
  flush(writer);
  return writer.program > writer.count;
}

Recorded write_recording(SignalWriter& writer, const TapeSignal& signal, const TapeProgram* programs, std::size_t count,
                         unsigned rate, ByteSink sink, void* context) {
  const Recorded started = start_recording(writer, signal, programs, count, rate, sink, context);
  if (started != Recorded::whole) return started;
  write_samples(writer, UINT64_MAX);
  return writer.failed ? Recorded::write_failed : Recorded::whole;
}

// A recording's samples as runs of one level.
#include "tape/pulse_file.h"

#include "tape/riff.h"

namespace {

constexpr unsigned kMostInByte = 127;      // a byte's magnitude; 00h adds as much
constexpr unsigned char kMidLevel = 0x80;  // 8-bit PCM's zero: above it is high

void flush(PulseFileSink& file) {
  if (file.used > 0 && !file.failed && !file.sink(file.buffer, file.used, file.context)) file.failed = true;
  file.used = 0;
}

void end_run(PulseFileSink& file) {
  if (file.run == 0) return;
  file.used += put_run(file.high, file.run, file.buffer + file.used);
  file.run = 0;
  if (file.used >= sizeof file.buffer - kMostRunBytes) flush(file);
}

}  // namespace

std::size_t put_run(bool high, std::uint64_t units, unsigned char* out) {
  const unsigned first = static_cast<unsigned>((units - 1) % kMostInByte + 1);
  std::size_t length = 0;
  out[length++] = static_cast<unsigned char>(high ? 256 - first : first);
  for (std::uint64_t more = (units - first) / kMostInByte; more > 0; --more) out[length++] = 0;
  return length;
}

void start_pulse_file(PulseFileSink& file, std::uint64_t samples, ByteSink sink, void* context) {
  file.sink = sink;
  file.context = context;
  file.header_left = kWavHeaderSize;
  file.samples_left = samples;
  file.high = false;
  file.run = 0;
  file.failed = false;
  file.used = 0;
}

bool to_pulse_file(const unsigned char* bytes, std::size_t length, void* context) {
  PulseFileSink& file = *static_cast<PulseFileSink*>(context);
  std::size_t i = 0;
  for (; i < length && file.header_left > 0; ++i) --file.header_left;
  for (; i < length && file.samples_left > 0; ++i, --file.samples_left) {
    const bool high = bytes[i] > kMidLevel;
    if (high != file.high) {
      end_run(file);
      file.high = high;
    }
    // A run longer than a minute is cut into runs of one: a player takes them as one.
    if (++file.run == 60000000 / 16) end_run(file);
  }
  return !file.failed;
}

bool finish_pulse_file(PulseFileSink& file) {
  end_run(file);
  flush(file);
  return !file.failed;
}

// A player of pulse files written for the tests from the format's rules,
// not from mcconv's reader: a signed byte for each run of one level
// (negative high, positive low), a 00h adding 127 units to the run before.
// It plays a file as a WAV, as an SD-card player's output would be
// recorded.
#ifndef TESTS_PULSE_PLAYER_H_
#define TESTS_PULSE_PLAYER_H_

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The sound of pulse file `file` of `unit_us` units, as an 8-bit PCM mono
// WAV at `rate`: each edge at the sample nearest its time. A low run of a
// quarter of a second or more is a pause: it plays 2 ms low, the end of
// the pulse before it, and then silence, as a sound card's line at rest.
inline std::string played_pulse_file(const std::string& file, unsigned unit_us, unsigned rate) {
  std::vector<std::pair<bool, std::uint64_t>> runs;
  for (const char c : file) {
    const auto b = static_cast<unsigned char>(c);
    if (b == 0) {
      if (!runs.empty()) runs.back().second += 127;
      continue;
    }
    runs.push_back({b >= 0x80, b >= 0x80 ? 256u - b : b});
  }
  std::string samples;
  std::uint64_t units = 0, made = 0;
  for (const auto& run : runs) {
    const std::uint64_t start = made;
    units += run.second;
    const std::uint64_t end = (units * unit_us * rate + 500000) / 1000000;
    const bool pause = !run.first && run.second * unit_us >= 250000;
    const std::uint64_t level_end = pause ? start + rate / 500 : end;
    samples.append(level_end - start, run.first ? '\xE0' : '\x20');
    samples.append(end - level_end, '\x80');
    made = end;
  }
  auto le = [](std::uint64_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
    return out;
  };
  const std::uint64_t data = samples.size() + samples.size() % 2;
  std::string wav = "RIFF" + le(36 + data, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(rate, 4) +
                    le(rate, 4) + le(1, 2) + le(8, 2) + "data" + le(samples.size(), 4) + samples;
  if (samples.size() % 2 != 0) wav += '\0';
  return wav;
}

#endif  // TESTS_PULSE_PLAYER_H_

// Counting the signal: checksums and durations.
#include "formats/tape_signal.h"

namespace {

// The 1 bits of a byte, without a loop whose length depends on them (a
// branch the processor would mostly guess wrong on random data).
int ones_in(unsigned value) {
  value = (value & 0x55) + (value >> 1 & 0x55);
  value = (value & 0x33) + (value >> 2 & 0x33);
  return static_cast<int>((value & 0x0F) + (value >> 4 & 0x0F));
}

// A block and its copy, with their checksums and separators: each byte a
// long and its bits.
std::uint64_t block_duration_us(std::uint64_t ones, std::size_t size, std::uint16_t checksum) {
  const std::uint64_t all_ones = ones + static_cast<std::uint64_t>(ones_in(checksum >> 8) + ones_in(checksum & 0xFF));
  const std::uint64_t bytes = size + 2;
  const std::uint64_t copy = bytes * kLongPulseUs + all_ones * kLongPulseUs + (bytes * 8 - all_ones) * kShortPulseUs;
  return 2 * copy + kLongPulseUs + kCopySeparatorShorts * kShortPulseUs + kLongPulseUs;
}

}  // namespace

std::uint16_t tape_checksum(const unsigned char* bytes, std::size_t length) {
  std::uint32_t ones = 0;
  for (std::size_t i = 0; i < length; ++i) ones += static_cast<std::uint32_t>(ones_in(bytes[i]));
  return static_cast<std::uint16_t>(ones & 0xFFFF);
}

std::uint64_t program_duration_us(std::uint64_t header_ones, std::uint64_t data_ones, std::size_t size) {
  const std::uint64_t long_part = kLongGapShorts * std::uint64_t{kShortPulseUs} +
                                  kLongMarkPulses * std::uint64_t{kLongPulseUs + kShortPulseUs} + kLongPulseUs;
  const std::uint64_t short_part = kShortGapShorts * std::uint64_t{kShortPulseUs} +
                                   kShortMarkPulses * std::uint64_t{kLongPulseUs + kShortPulseUs} + kLongPulseUs;
  return long_part + block_duration_us(header_ones, kTapeHeaderSize, static_cast<std::uint16_t>(header_ones)) +
         kMotorPauseUs + short_part + block_duration_us(data_ones, size, static_cast<std::uint16_t>(data_ones));
}

// The standard cassette signal of the MZ-80K, -80A, -700, -800 and -1500:
// what an mzt record sounds like on tape. Every bit is one pulse (high, then
// low); a byte is a long pulse and its 8 bits, most significant first; each
// block goes to tape twice, with a checksum: the number of 1 bits.
#ifndef FORMATS_TAPE_SIGNAL_H_
#define FORMATS_TAPE_SIGNAL_H_

#include <cstddef>
#include <cstdint>

// Pulse halves in microseconds.
constexpr unsigned kLongHighUs = 464, kLongLowUs = 494;    // a 1, and the start of every byte
constexpr unsigned kShortHighUs = 240, kShortLowUs = 264;  // a 0
constexpr unsigned kLongPulseUs = kLongHighUs + kLongLowUs;
constexpr unsigned kShortPulseUs = kShortHighUs + kShortLowUs;

// A program, in order: long gap, long tape mark (longs, then shorts), one
// long, the header block and its copy; a pause where a machine stops its
// motor; short gap, short tape mark, one long, the data block and its copy.
// A block's copy follows after one long and kCopySeparatorShorts shorts, and
// each copy ends with one long.
constexpr unsigned kLongGapShorts = 22000;
constexpr unsigned kLongMarkPulses = 40;  // longs, then as many shorts
constexpr unsigned kShortGapShorts = 11000;
constexpr unsigned kShortMarkPulses = 20;
constexpr unsigned kCopySeparatorShorts = 256;
constexpr unsigned kMotorPauseUs = 1000000;      // silence between the header and the data
constexpr unsigned kTrailingSilenceUs = 500000;  // after the last program, so players do not cut it

constexpr std::size_t kTapeHeaderSize = 128;  // the header block: an mzt header

// A block's checksum: its 1 bits, modulo 65536.
std::uint16_t tape_checksum(const unsigned char* bytes, std::size_t length);

// How long one program sounds, in microseconds: header block of 128 bytes and
// a data block of `size` bytes, whose 1 bits number `header_ones` and
// `data_ones`.
std::uint64_t program_duration_us(std::uint64_t header_ones, std::uint64_t data_ones, std::size_t size);

#endif  // FORMATS_TAPE_SIGNAL_H_

// Bit helpers of the tape layer: the lowest and highest bit set, how many
// are set. Branch-free where a loop's length would depend on the bits, a
// branch the processor would mostly guess wrong on random data.
#ifndef TAPE_BITS_H_
#define TAPE_BITS_H_

#include <cstdint>

inline int lowest_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return __builtin_ctzll(bits);
#else
  int n = 0;
  while (!(bits & 1)) bits >>= 1, ++n;
  return n;
#endif
}

inline int highest_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return 63 - __builtin_clzll(bits);
#else
  int n = 63;
  while (!(bits >> 63)) bits <<= 1, --n;
  return n;
#endif
}

// In a few steps: x86-64's baseline has no instruction for it, and a
// library call would cost more.
inline int bits_set(std::uint64_t bits) {
  bits -= bits >> 1 & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + (bits >> 2 & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

// The 1 bits of a byte.
inline int ones_in_byte(unsigned value) {
  value = (value & 0x55) + (value >> 1 & 0x55);
  value = (value & 0x33) + (value >> 2 & 0x33);
  return static_cast<int>((value & 0x0F) + (value >> 4 & 0x0F));
}

#endif  // TAPE_BITS_H_

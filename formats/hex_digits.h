// Hexadecimal digits, read and written: the one place that knows them, for
// the obj header line and for the addresses and bytes people type.
#ifndef FORMATS_HEX_DIGITS_H_
#define FORMATS_HEX_DIGITS_H_

// The value of hexadecimal digit `c` (either case), or -1 for any other
// character.
inline int hex_digit_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The upper-case digit of `value` (0 to 15).
inline char hex_digit(unsigned value) { return "0123456789ABCDEF"[value & 0xF]; }

#endif  // FORMATS_HEX_DIGITS_H_

// Five-byte constants to and from double, which holds each of them exactly.
#include "content/basic_numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool encode_basic_float(double value, unsigned char* out) {
  std::memset(out, 0, kBasicFloatSize);
  const bool negative = value < 0;
  if (negative) value = -value;
  if (!std::isfinite(value)) return false;  // a typed 1E+999 reads as infinite
  if (!(value > 0)) return true;
  int exponent = 0;
  const double fraction = std::frexp(value, &exponent);  // [0.5, 1)
  double mantissa = std::nearbyint(std::ldexp(fraction, 32));
  if (mantissa >= 4294967296.0) {
    mantissa = 2147483648.0;
    ++exponent;
  }
  if (exponent + 128 > 255) return false;
  if (exponent + 128 < 1) return true;  // too small to hold: 0
  const unsigned long bits = static_cast<unsigned long>(mantissa);
  out[0] = static_cast<unsigned char>(exponent + 128);
  out[1] = static_cast<unsigned char>((bits >> 24 & 0x7F) | (negative ? 0x80 : 0));
  out[2] = static_cast<unsigned char>(bits >> 16);
  out[3] = static_cast<unsigned char>(bits >> 8);
  out[4] = static_cast<unsigned char>(bits);
  return true;
}

double decode_basic_float(const unsigned char* in) {
  if (in[0] == 0) return 0;
  const unsigned long bits = (static_cast<unsigned long>(in[1] | 0x80) << 24) |
                             static_cast<unsigned long>(in[2]) << 16 | static_cast<unsigned long>(in[3]) << 8 | in[4];
  const double magnitude = std::ldexp(static_cast<double>(bits), in[0] - 128 - 32);
  return (in[1] & 0x80) != 0 ? -magnitude : magnitude;
}

std::size_t basic_float_text(const unsigned char* in, char* out, FloatForm form) {
  unsigned char positive[kBasicFloatSize];
  std::memcpy(positive, in, kBasicFloatSize);
  positive[1] &= 0x7F;
  if (positive[0] == 0) std::memset(positive, 0, kBasicFloatSize);
  const double value = decode_basic_float(positive);
  std::size_t at = 0;
  if ((in[1] & 0x80) != 0 && in[0] != 0) out[at++] = '-';
  // The fewest significant digits that give the bytes back; shown without
  // an exponent where a program would be typed so ("180", not "1.8E+02").
  for (int digits = 1; digits <= 17; ++digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*E", digits - 1, value);
    unsigned char again[kBasicFloatSize];
    if (!encode_basic_float(std::strtod(text, nullptr), again) || std::memcmp(again, positive, kBasicFloatSize) != 0) {
      continue;
    }
    const int decimal_exponent = std::atoi(std::strchr(text, 'E') + 1);
    if (form == FloatForm::fraction) {
      // d.dddE+x is .ddddE+(x+1).
      char digits_only[24];
      std::size_t n = 0;
      for (const char* c = text; *c != 'E'; ++c) {
        if (*c != '.') digits_only[n++] = *c;
      }
      digits_only[n] = 0;
      const int written = std::snprintf(out + at, 24 - at, ".%sE%+d", digits_only, decimal_exponent + 1);
      return at + static_cast<std::size_t>(written);
    }
    const int shown =
        decimal_exponent > -5 && decimal_exponent < 10 && decimal_exponent + 1 > digits ? decimal_exponent + 1 : digits;
    std::snprintf(text, sizeof text, "%.*G", shown, value);
    // ".5", not "0.5": a '.' typed just before it ("X=..5") would otherwise
    // list as another number.
    const char* shown_text = std::strncmp(text, "0.", 2) == 0 ? text + 1 : text;
    const std::size_t length = std::strlen(shown_text);
    std::memcpy(out + at, shown_text, length + 1);
    return at + length;
  }
  return at;  // not reached: 17 digits give any double back
}

// S-BASIC's five-byte floating-point constants: an exponent byte (excess
// 128, 0 for the value 0), then a 32-bit binary fraction 0.1xxx, most
// significant byte first, whose leading 1 is not stored: its place holds
// the sign.
#ifndef CONTENT_BASIC_NUMBERS_H_
#define CONTENT_BASIC_NUMBERS_H_

#include <cstddef>

constexpr std::size_t kBasicFloatSize = 5;

// Stores `value` (rounded to the nearest the format holds) at `out`.
// Returns false when it is too large for the format.
bool encode_basic_float(double value, unsigned char* out);

double decode_basic_float(const unsigned char* in);

// The shortest decimal that encodes to the same five bytes, as a program
// is typed ("180", ".5", "1E+20"); negative ones with a '-' before.
// Returns its length; `out` has room for 24.
//
// Two constants stored side by side must not run into one when listed
// ("$D01" and "50" would read back as $D0150), nor one with a '.', an 'E' or
// a '$' beside it: there it is written as a fraction with an exponent
// (".5E+2" for 50), which starts with no digit and ends with the exponent's,
// which nothing continues.
enum class FloatForm : unsigned char { shortest, fraction };
std::size_t basic_float_text(const unsigned char* in, char* out, FloatForm form = FloatForm::shortest);

#endif  // CONTENT_BASIC_NUMBERS_H_

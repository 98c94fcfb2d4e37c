// The one escaping rule of the JSON output.
#include "frontend/json_text.h"

namespace {

// Length of the valid UTF-8 sequence at `text` (2 to 4), or 0.
std::size_t utf8_sequence(const unsigned char* text, std::size_t left) {
  const unsigned char lead = text[0];
  std::size_t length = 0;
  unsigned minimum = 0, value = 0;
  // C0 and C1 could only start overlong forms, and F5 and above only values past 10FFFF, so
  // neither counts as a lead byte.
  if (lead >= 0xC2 && lead <= 0xDF) length = 2, minimum = 0x80, value = lead & 0x1F;
  else if (lead >= 0xE0 && lead <= 0xEF) length = 3, minimum = 0x800, value = lead & 0x0F;
  else if (lead >= 0xF0 && lead <= 0xF4) length = 4, minimum = 0x10000, value = lead & 0x07;
  else return 0;
  // Tested before the loop, which would otherwise read past the end of a string cut inside a
  // character.
  if (length > left) return 0;
  for (std::size_t i = 1; i < length; ++i) {
    if ((text[i] & 0xC0) != 0x80) return 0;
    value = (value << 6) | (text[i] & 0x3F);
  }
  const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
  // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800.
  return value >= minimum && value <= 0x10FFFF && !surrogate ? length : 0;
}

}  // namespace

void write_json_string(std::FILE* out, const char* text, std::size_t length, JsonText kind) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text);
  std::fputc('"', out);
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = bytes[i];
    if (c == '"' || c == '\\') {
      std::fputc('\\', out);
      std::fputc(c, out);
    } else if (c >= 0x20 && c <= 0x7E) {
      std::fputc(c, out);
    } else if (kind == JsonText::utf8 && c >= 0x80) {
      if (const std::size_t sequence = utf8_sequence(bytes + i, length - i)) {
        std::fwrite(bytes + i, 1, sequence, out);
        // The loop's own ++i takes the last byte: for C3 A9, i advances by 1 here and by 1 there.
        i += sequence - 1;
      } else {
        // Only this one byte is used up, so the next is examined afresh and may start a valid
        // sequence.
        std::fprintf(out, "\\u%04X", c);
      }
    } else {
      std::fprintf(out, "\\u%04X", c);
    }
  }
  std::fputc('"', out);
}

// obj format: text header line, then raw bytes.
#include "formats/obj.h"

#include <cstdint>

namespace {

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

int hex_value(int c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// Reads optional whitespace, then 1 to `max_digits` hex digits. A field stops
// after its last allowed digit even if more follow: they belong to the next
// field. The byte that ended the field is pushed back.
bool read_hex_field(std::FILE* file, int max_digits, std::int32_t& value) {
  int c = std::getc(file);
  while (is_space(c)) c = std::getc(file);
  value = 0;
  int digits = 0;
  for (int digit; digits < max_digits && (digit = hex_value(c)) >= 0; ++digits) {
    value = value * 16 + digit;
    c = std::getc(file);
  }
  if (c != EOF) std::ungetc(c, file);
  return digits > 0;
}

// Passes over the rest of the header line. Only blanks, one carriage return
// and one line feed belong to it, so data that starts with whitespace bytes
// (common in Z80 code) after the line feed is kept byte for byte.
void skip_line_end(std::FILE* file) {
  bool seen_return = false;
  for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
    if (c == '\n') return;
    if (c == ' ' || c == '\t') continue;
    if (c == '\r' && !seen_return) {
      seen_return = true;
      continue;
    }
    std::ungetc(c, file);  // first data byte: the header ended without a line feed
    return;
  }
}

}  // namespace

void obj_read(std::FILE* file, ImageRecord& record) {
  record.SIZE = 0;
  for (const char* expected = "_SOS"; *expected != '\0'; ++expected) {
    if (std::getc(file) != *expected) return;
  }
  if (!read_hex_field(file, 2, record.ATTR)) return;
  if (!read_hex_field(file, 4, record.DTADR)) return;
  if (!read_hex_field(file, 4, record.EXADR)) return;
  skip_line_end(file);
  record.SIZE = static_cast<std::int32_t>(std::fread(record.data, 1, kDataCapacity, file));
}

void obj_write_header(std::FILE* file, const ImageRecord& record) {
  std::fprintf(file, "_SOS %02X %04X %04X\n", static_cast<unsigned>(record.ATTR),
               static_cast<unsigned>(record.DTADR), static_cast<unsigned>(record.EXADR));
}

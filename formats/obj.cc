// obj format: text header line, then raw bytes.
#include "formats/obj.h"

#include <cstdint>
#include <cstring>

#include "formats/hex_digits.h"

namespace {

static_assert(kObjHeaderSize <= kLargestHeader, "output buffer must hold the obj header");

bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The next byte without passing over it, or -1 at the end.
int peek(ByteSource& input) { return source_ensure(input, 1) > 0 ? *input.next : -1; }

// Reads optional whitespace, then 1 to `max_digits` hex digits. A field stops
// after its last allowed digit even if more follow: they belong to the next
// field. The byte that ended the field is left unread.
bool read_hex_field(ByteSource& input, int max_digits, std::int32_t& value) {
  while (is_space(peek(input))) source_advance(input, 1);
  value = 0;
  int digits = 0;
  for (int digit; digits < max_digits && (digit = hex_digit_value(peek(input))) >= 0; ++digits) {
    value = value * 16 + digit;
    source_advance(input, 1);
  }
  return digits > 0;
}

// Passes over the rest of the header line. Only blanks, one carriage return
// and one line feed belong to it, so data that starts with whitespace bytes
// (common in Z80 code) after the line feed is kept byte for byte.
void skip_line_end(ByteSource& input) {
  bool seen_return = false;
  for (int c = peek(input); c != -1; c = peek(input)) {
    if (c == '\r' && seen_return) return;                         // a second CR is data
    if (c != '\n' && c != ' ' && c != '\t' && c != '\r') return;  // the header ended without a line feed
    source_advance(input, 1);
    if (c == '\n') return;
    if (c == '\r') seen_return = true;
  }
}

void put_hex(unsigned char*& out, std::int32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) {
    *out++ = static_cast<unsigned char>(hex_digit(static_cast<unsigned>(value >> shift)));
  }
}

}  // namespace

ReadResult obj_recognise(ByteSource& input) {
  const std::size_t have = source_ensure(input, 4);
  const bool sos = have >= 4 && std::memcmp(input.next, "_SOS", 4) == 0;
  return {sos ? ReadStatus::accepted : ReadStatus::no_sos_line, have};
}

ReadResult obj_read(ByteSource& input, ImageRecord& record) {
  record.SIZE = 0;
  for (const char* expected = "_SOS"; *expected != '\0'; ++expected) {
    if (source_get(input) != *expected) return {ReadStatus::no_sos_line, 0};
  }
  if (!read_hex_field(input, 2, record.ATTR) || !read_hex_field(input, 4, record.DTADR) ||
      !read_hex_field(input, 4, record.EXADR)) {
    return {ReadStatus::too_few_numbers, 0};
  }
  skip_line_end(input);
  // One byte more than a header can declare, so that too long a block shows.
  const std::size_t size = source_read(input, record.data, kDataCapacity);
  record.SIZE = static_cast<std::int32_t>(size);
  return {ReadStatus::accepted, size};
}

// "_SOS %02X %04X %04X\n", without a formatting library.
std::size_t obj_write_header(const ImageRecord& record, unsigned char* out) {
  unsigned char* at = out;
  for (const char* text = "_SOS "; *text != '\0'; ++text) *at++ = static_cast<unsigned char>(*text);
  put_hex(at, record.ATTR, 2);
  *at++ = ' ';
  put_hex(at, record.DTADR, 4);
  *at++ = ' ';
  put_hex(at, record.EXADR, 4);
  *at++ = '\n';
  return static_cast<std::size_t>(at - out);
}

// Each stored line is its length (2 bytes, counting itself), its number (2
// bytes), the body and a terminator; a length of 0 ends the program. The
// lengths, not the terminator, find the next line: a terminator's value can
// also be a byte of a number in the body.
#include "content/basic_listing.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "content/basic_numbers.h"
#include "content/sharp_characters.h"

namespace {

constexpr std::size_t kSmallestLine = 5;  // length, number and terminator

// The pieces of a line gathered before the sink gets them.
struct LineText {
  const ListingSink* sink;
  char buffer[1024];
  std::size_t used;
  bool ok;
};

void flush(LineText& out) {
  if (out.ok && out.used > 0) out.ok = out.sink->text(out.buffer, out.used, out.sink->context);
  out.used = 0;
}

void add(LineText& out, const char* text, std::size_t length) {
  if (out.used + length > sizeof out.buffer) flush(out);
  std::memcpy(out.buffer + out.used, text, length);
  out.used += length;
}

void add_byte(LineText& out, unsigned byte, bool european) {
  char text[kLongestSharpText];
  add(out, text, sharp_text(byte, european, text));
}

void add_escape(LineText& out, unsigned byte) {
  char text[kLongestSharpText];
  add(out, text, sharp_escape(byte, text));
}

// The bytes of the coded number at `at`, or 0 where none is.
std::size_t number_code_size(const unsigned char* at, std::size_t left) {
  if (left >= 3 && (at[0] == 0x0B || at[0] == 0x0C || at[0] == 0x11)) return 3;
  if (left >= 1 + kBasicFloatSize && at[0] == 0x15) return 1 + kBasicFloatSize;
  return 0;
}

bool is_digit(unsigned byte) { return byte >= '0' && byte <= '9'; }
bool is_letter(unsigned byte) { return byte >= 'A' && byte <= 'Z'; }

// What the tokeniser makes of the text listed next, as far as it depends
// on what was listed before it.
struct CodeContext {
  // What was just listed would run into a constant's digits: another
  // constant, a '.', or a '$', which with them would read as a hexadecimal one.
  bool after_number;
  // The letters and digits of a name, where digits are no constant.
  bool in_name;
  // After GOTO and GOSUB, and on through their list of numbers, spaces and
  // commas: digits are a line number.
  bool line_number_follows;
};

// A code of the body: a byte, or a prefix and the byte after it, and its
// keyword (null where it has none).
struct Code {
  unsigned value;
  std::size_t size;
  const char* keyword;
};

Code code_at(const BasicDialect& dialect, const unsigned char* at, std::size_t left) {
  Code code = {at[0], 1, nullptr};
  if (is_basic_prefix(dialect, at[0]) && left > 1) code = {static_cast<unsigned>(at[0] << 8 | at[1]), 2, nullptr};
  if (at[0] >= 0x80) code.keyword = basic_keyword(dialect, code.value);
  return code;
}

constexpr std::size_t kTextAhead = 16;  // more than the longest keyword

// The text that the bytes at `at` list as, as far as a keyword typed
// there could reach: characters and keywords, up to a byte that lists as
// an escape or a coded number (no keyword runs into either). Returns its
// length; `out` has room for kTextAhead.
std::size_t text_ahead(const BasicDialect& dialect, const unsigned char* at, std::size_t left, char* out) {
  std::size_t used = 0;
  std::size_t i = 0;
  while (i < left && used < kTextAhead) {
    if (dialect.number_codes && number_code_size(at + i, left - i) != 0) break;
    const Code code = code_at(dialect, at + i, left - i);
    const char* keyword = code.keyword;
    char character[kLongestSharpText];
    std::size_t length = keyword != nullptr ? std::strlen(keyword)
                         : at[i] < 0x80     ? sharp_character(at[i], dialect.european, character)
                                            : 0;
    if (length == 0) break;
    length = std::min(length, kTextAhead - used);
    std::memcpy(out + used, keyword != nullptr ? keyword : character, length);
    used += length;
    i += code.size;
  }
  return used;
}

// True when the text the bytes at `at` list as starts with a letter A to
// F, which would be one more digit of a $ constant before it.
bool hex_letter_ahead(const BasicDialect& dialect, const unsigned char* at, std::size_t left) {
  char text[kTextAhead];
  return text_ahead(dialect, at, left, text) > 0 && text[0] >= 'A' && text[0] <= 'F';
}

// The text of the coded number at `at` (`size` bytes of it, `after` bytes
// after them), or 0 where no text of it reads back as a constant there.
std::size_t number_text(const BasicDialect& dialect, const unsigned char* at, std::size_t size, std::size_t after,
                        const CodeContext& context, char* text) {
  const unsigned char* next = at + size;
  // A '.' or an 'E' after its digits would be taken in ("500" and "E+22"
  // read back as 500E+22), and so would another constant.
  const bool before_number = number_code_size(next, after) != 0 || (after > 0 && (next[0] == '.' || next[0] == 'E'));
  const unsigned value = at[1] | static_cast<unsigned>(at[2]) << 8;
  if (at[0] == 0x15) {
    // Where it would run into something, or where its digits would be a
    // line number ("GOSUB5000000"): as a fraction, which starts with its
    // '.' and ends with the exponent's digits.
    const bool fraction = context.after_number || before_number || context.line_number_follows;
    return basic_float_text(at + 1, text, fraction ? FloatForm::fraction : FloatForm::shortest);
  }
  if (at[0] == 0x11) {
    if (hex_letter_ahead(dialect, next, after)) return 0;
    return static_cast<std::size_t>(std::snprintf(text, 8, "$%X", value));
  }
  // A line number's digits: after GOTO and GOSUB they read back as one;
  // elsewhere as a constant, into which nothing may run either way.
  if (context.after_number || (before_number && !context.line_number_follows)) return 0;
  return static_cast<std::size_t>(std::snprintf(text, 8, "%u", value));
}

// A coded number at `at` (S-BASIC), listed: as a constant where it reads
// back as one, else as the escapes of its bytes. Returns the bytes taken,
// 0 when there is none there.
std::size_t number_code(const BasicDialect& dialect, const unsigned char* at, std::size_t left, CodeContext& context,
                        LineText& out) {
  const std::size_t size = number_code_size(at, left);
  if (size == 0) return 0;
  char text[32];
  const std::size_t length = context.in_name ? 0 : number_text(dialect, at, size, left - size, context, text);
  if (length == 0) {
    for (std::size_t i = 0; i < size; ++i) add_escape(out, at[i]);
    context = {false, false, false};
  } else {
    add(out, text, length);
    context.after_number = true;
  }
  return size;
}

// True when the byte at `at`, outside text and no keyword, must be
// escaped: one from 80 up is a code even where no keyword is known for it
// (never the lower-case letter it would be in a string); characters that
// spell a keyword from here would read back as it ("GOTO" stored as
// letters, 5E's arrow, the power sign's other spelling); in S-BASIC a
// digit outside a name, or a '$' before a letter A to F, would be read as
// a constant.
bool escaped_in_code(const BasicDialect& dialect, const unsigned char* at, std::size_t left,
                     const CodeContext& context) {
  if (at[0] >= 0x80) return true;
  char text[kTextAhead];
  if (basic_keyword_at(dialect, text, text_ahead(dialect, at, left, text)) != nullptr) return true;
  if (!dialect.number_codes || context.in_name) return false;
  return is_digit(at[0]) || (at[0] == '$' && hex_letter_ahead(dialect, at + 1, left - 1));
}

// A byte outside text that no keyword has: as its character or its escape.
void plain_byte(const BasicDialect& dialect, const unsigned char* at, std::size_t left, CodeContext& context,
                LineText& out) {
  const unsigned byte = at[0];
  if (escaped_in_code(dialect, at, left, context)) {
    add_escape(out, byte);
    context = {false, false, false};
    return;
  }
  add_byte(out, byte, dialect.european);
  context.after_number = byte == '$' || byte == '.';
  context.in_name = is_letter(byte) || (context.in_name && is_digit(byte));
  if (byte != ' ' && byte != ',') context.line_number_follows = false;
}

void list_body(const BasicDialect& dialect, const unsigned char* body, std::size_t size, LineText& out) {
  BasicRegion region = BasicRegion::code;
  CodeContext context = {false, false, false};
  std::size_t i = 0;
  while (i < size) {
    const unsigned byte = body[i];
    if (region != BasicRegion::code) {
      add_byte(out, byte, dialect.european);
      ++i;
      region = region_after_text(region, byte);
      continue;
    }
    if (dialect.number_codes) {
      const std::size_t taken = number_code(dialect, body + i, size - i, context, out);
      i += taken;
      if (taken != 0) continue;
    }
    const Code code = code_at(dialect, body + i, size - i);
    if (code.keyword == nullptr) {
      plain_byte(dialect, body + i, size - i, context, out);
      if (byte == '"') region = BasicRegion::string;
      ++i;
      continue;
    }
    add(out, code.keyword, std::strlen(code.keyword));
    context = {false, false, code.value == dialect.go_to || code.value == dialect.go_sub};
    if (code.value == dialect.rem) region = BasicRegion::remark;
    if (code.value == dialect.data) region = BasicRegion::data;
    i += code.size;
  }
}

}  // namespace

ListingResult list_basic(const BasicDialect& dialect, const unsigned char* program, std::size_t size,
                         const ListingSink& sink) {
  ListingResult result;
  std::size_t at = 0;
  for (;;) {
    result.offset = at;
    if (size - at < 2) {
      result.stop = ListingStop::no_end_marker;
      return result;
    }
    const std::size_t length = program[at] | static_cast<std::size_t>(program[at + 1]) << 8;
    if (length == 0) return result;
    if (length < kSmallestLine || length > size - at) {
      result.stop = ListingStop::broken_link;
      return result;
    }
    const unsigned number = program[at + 2] | static_cast<unsigned>(program[at + 3]) << 8;
    LineText out = {&sink, {}, 0, sink.line_start(number, sink.context)};
    // The body is what lies before the terminator; a line whose last byte
    // is some other one keeps that byte, so that nothing is lost.
    const bool terminated = program[at + length - 1] == dialect.terminator;
    list_body(dialect, program + at + 4, length - 4 - (terminated ? 1 : 0), out);
    flush(out);
    if (!out.ok || !sink.line_end(sink.context)) {
      result.stop = ListingStop::sink_stopped;
      return result;
    }
    ++result.lines;
    result.last_line = number;
    at += length;
  }
}

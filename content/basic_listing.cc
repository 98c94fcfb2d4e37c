// Each stored line is its length (2 bytes, counting itself), its number (2
// bytes), the body and a terminator; a length of 0 ends the program. The
// lengths, not the terminator, find the next line: a terminator's value can
// also be a byte of a number in the body.
#include "content/basic_listing.h"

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

// A coded number at `at` (S-BASIC): its text, and the bytes it took, or 0
// when there is none there. `after_number`: what was just listed would run into the constant's
// digits; `line_number_before`: digits here would read back as a line
// number (after GOTO and GOSUB).
std::size_t number_code(const unsigned char* at, std::size_t left, bool after_number, bool line_number_before,
                        LineText& out) {
  char text[32];
  int length = 0;
  std::size_t taken = 0;
  if ((at[0] == 0x0B || at[0] == 0x0C) && left >= 3) {
    length = std::snprintf(text, sizeof text, "%u", at[1] | at[2] << 8);
    taken = 3;
  } else if (at[0] == 0x11 && left >= 3) {
    length = std::snprintf(text, sizeof text, "$%X", at[1] | at[2] << 8);
    taken = 3;
  } else if (at[0] == 0x15 && left >= 1 + kBasicFloatSize) {
    // Followed by another constant, or by a '.' or an 'E' its digits would
    // take in ("500" and "E+22" would read back as 500E+22); or where its
    // digits would be a line number ("GOSUB5000000"): as a fraction, which
    // starts with its '.'.
    const unsigned char* next = at + 1 + kBasicFloatSize;
    const std::size_t after = left - 1 - kBasicFloatSize;
    const bool before_number = number_code_size(next, after) != 0 || (after > 0 && (next[0] == '.' || next[0] == 'E'));
    const FloatForm form =
        after_number || before_number || line_number_before ? FloatForm::fraction : FloatForm::shortest;
    length = static_cast<int>(basic_float_text(at + 1, text, form));
    taken = 1 + kBasicFloatSize;
  }
  if (taken != 0) add(out, text, static_cast<std::size_t>(length));
  return taken;
}

void list_body(const BasicDialect& dialect, const unsigned char* body, std::size_t size, LineText& out) {
  BasicRegion region = BasicRegion::code;
  // What was just listed would run into a constant's digits: another
  // constant, a '.', or a '$', which with them would read as a hexadecimal one.
  bool after_number = false;
  // As the tokeniser reads it: after GOTO and GOSUB, and on through their
  // list of numbers, spaces and commas.
  bool line_number_follows = false;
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
      const std::size_t taken = number_code(body + i, size - i, after_number, line_number_follows, out);
      after_number = taken != 0;
      if (taken != 0) {
        i += taken;
        continue;
      }
    }
    unsigned code = byte;
    std::size_t taken = 1;
    if (is_basic_prefix(dialect, byte) && i + 1 < size) {
      code = byte << 8 | body[i + 1];
      taken = 2;
    }
    const char* keyword = byte >= 0x80 ? basic_keyword(dialect, code) : nullptr;
    if (keyword == nullptr) {
      // No keyword: the byte alone, as a character or its escape. Outside
      // text a byte from 80 up is a code even where no keyword is known for
      // it, so it is escaped there, never listed as the lower-case letter
      // it would be in a string.
      if (byte >= 0x80) {
        add_escape(out, byte);
      } else {
        add_byte(out, byte, dialect.european);
      }
      if (byte == '"') region = BasicRegion::string;
      after_number = byte == '$' || byte == '.';
      if (byte != ' ' && byte != ',') line_number_follows = false;
      ++i;
      continue;
    }
    add(out, keyword, std::strlen(keyword));
    line_number_follows = code == dialect.go_to || code == dialect.go_sub;
    if (code == dialect.rem) region = BasicRegion::remark;
    if (code == dialect.data) region = BasicRegion::data;
    i += taken;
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

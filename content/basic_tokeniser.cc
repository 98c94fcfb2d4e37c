// The longest keyword at each place wins, as the machines' own tokenisers
// do, even inside a name: "FORI=ATOB" stores FOR, I, =, A, TO, B.
#include "content/basic_tokeniser.h"

#include <cstdlib>
#include <cstring>

#include "content/basic_numbers.h"
#include "content/sharp_characters.h"

namespace {

struct Writer {
  unsigned char* out;
  std::size_t room, used;
  bool full;
};

void put(Writer& w, unsigned byte) {
  if (w.used >= w.room) {
    w.full = true;
    return;
  }
  w.out[w.used++] = static_cast<unsigned char>(byte);
}

void put_code(Writer& w, unsigned code) {
  if (code > 0xFF) put(w, code >> 8);
  put(w, code & 0xFF);
}

// A number code and its 16-bit value, low byte first.
void put_coded(Writer& w, unsigned code, unsigned long value) {
  put(w, code);
  put(w, value & 0xFF);
  put(w, value >> 8 & 0xFF);
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) { return c >= 'A' && c <= 'Z'; }
int hex_digit(char c) { return is_digit(c) ? c - '0' : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1; }

// The length of the decimal constant at `text` ("12", "1.5", ".5", "2E-3").
std::size_t number_length(const char* text, std::size_t length) {
  std::size_t n = 0;
  while (n < length && is_digit(text[n])) ++n;
  if (n < length && text[n] == '.') {
    ++n;
    while (n < length && is_digit(text[n])) ++n;
  }
  if (n < length && text[n] == 'E') {
    std::size_t e = n + 1;
    if (e < length && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < length && is_digit(text[e])) {
      while (e < length && is_digit(text[e])) ++e;
      n = e;
    }
  }
  return n;
}

struct Line {
  const BasicDialect& dialect;
  const char* text;
  std::size_t length;
  Writer& w;
  TokeniseResult& result;
};

// S-BASIC's coded numbers at text[i], where one starts. Returns the text
// bytes taken, 0 when none starts there; sets the problem when it is too large.
std::size_t coded_number(Line& line, std::size_t i, bool line_number_follows) {
  const char* at = line.text + i;
  const std::size_t left = line.length - i;
  if (at[0] == '$' && left > 1 && hex_digit(at[1]) >= 0) {
    std::size_t n = 1;
    unsigned long value = 0;
    while (n < left && hex_digit(at[n]) >= 0) value = value * 16 + static_cast<unsigned>(hex_digit(at[n++]));
    if (n > 5) {
      line.result.problem = TokeniseProblem::number_too_large;
      return n;
    }
    put_coded(line.w, 0x11, value);
    return n;
  }
  if (!is_digit(at[0]) && !(at[0] == '.' && left > 1 && is_digit(at[1]))) return 0;
  if (line_number_follows && is_digit(at[0])) {
    std::size_t n = 0;
    unsigned long value = 0;
    while (n < left && is_digit(at[n]) && value <= 65535) value = value * 10 + static_cast<unsigned>(at[n++] - '0');
    if (value > 65535) {
      line.result.problem = TokeniseProblem::number_too_large;
      return n;
    }
    put_coded(line.w, 0x0B, value);
    return n;
  }
  const std::size_t n = number_length(at, left);
  char copy[64];
  if (n >= sizeof copy) {
    line.result.problem = TokeniseProblem::number_too_large;
    return n;
  }
  std::memcpy(copy, at, n);
  copy[n] = 0;
  unsigned char coded[kBasicFloatSize];
  if (!encode_basic_float(std::strtod(copy, nullptr), coded)) {
    line.result.problem = TokeniseProblem::number_too_large;
    return n;
  }
  put(line.w, 0x15);
  for (unsigned char byte : coded) put(line.w, byte);
  return n;
}

// One character as typed, or its escape, as its byte. Returns the text
// bytes taken, 0 after setting the problem.
std::size_t plain_character(Line& line, std::size_t i, unsigned& byte) {
  const std::size_t taken = read_sharp_character(line.text + i, line.length - i, line.dialect.european, byte);
  if (taken != 0) return taken;
  if (line.text[i] == '{') {
    line.result.problem = TokeniseProblem::bad_escape;
    return 0;
  }
  // The whole UTF-8 sequence, for the message.
  std::size_t n = 1;
  while (n < 4 && i + n < line.length && (static_cast<unsigned char>(line.text[i + n]) & 0xC0) == 0x80) ++n;
  std::memcpy(line.result.character, line.text + i, n);
  line.result.character[n] = 0;
  line.result.problem = TokeniseProblem::no_sharp_code;
  return 0;
}

void tokenise_body(Line& line) {
  const BasicDialect& dialect = line.dialect;
  BasicRegion region = BasicRegion::code;
  bool in_name = false;              // the letters and digits of a name: its digits are no number
  bool line_number_follows = false;  // after GOTO and GOSUB, and in their list
  std::size_t i = 0;
  while (i < line.length && line.result.problem == TokeniseProblem::none) {
    const char c = line.text[i];
    if (region != BasicRegion::code) {
      unsigned byte = 0;
      const std::size_t taken = plain_character(line, i, byte);
      if (taken == 0) return;
      put(line.w, byte);
      i += taken;
      region = region_after_text(region, byte);
      continue;
    }
    if (dialect.number_codes && !in_name) {
      const std::size_t taken = coded_number(line, i, line_number_follows);
      if (taken != 0) {
        i += taken;
        continue;
      }
    }
    if (c != ' ' && c != ',') line_number_follows = false;
    const BasicToken* token = basic_keyword_at(dialect, line.text + i, line.length - i);
    if (token != nullptr) {
      put_code(line.w, token->code);
      i += std::strlen(token->keyword);
      in_name = false;
      if (token->code == dialect.rem) region = BasicRegion::remark;
      if (token->code == dialect.data) region = BasicRegion::data;
      line_number_follows = token->code == dialect.go_to || token->code == dialect.go_sub;
      continue;
    }
    unsigned byte = 0;
    const std::size_t taken = plain_character(line, i, byte);
    if (taken == 0) return;
    // Outside text, every byte from 80 up is a keyword: a lower-case letter
    // there would list as one. An escape is taken as the byte it gives.
    if (byte >= 0x80 && c != '{') {
      std::memcpy(line.result.character, line.text + i, taken);
      line.result.character[taken] = 0;
      line.result.problem = TokeniseProblem::keyword_code;
      return;
    }
    put(line.w, byte);
    i += taken;
    in_name = is_letter(c) || (in_name && is_digit(c));
    // A typed quote opens a string; an escaped one is only its byte (a
    // coded number listed as escapes can hold 22), as an escaped letter is
    // no letter of a name.
    if (c == '"') region = BasicRegion::string;
  }
}

}  // namespace

TokeniseResult tokenise_basic(const BasicDialect& dialect, const char* text, std::size_t length, unsigned char* out,
                              std::size_t room) {
  TokeniseResult result;
  Writer w = {out, room, 0, false};
  std::size_t at = 0;
  if (length >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0) at = 3;  // a byte-order mark
  bool any = false;
  while (at < length) {
    ++result.text_line;
    const char* end = static_cast<const char*>(std::memchr(text + at, '\n', length - at));
    std::size_t line_end = end != nullptr ? static_cast<std::size_t>(end - text) : length;
    const std::size_t next = end != nullptr ? line_end + 1 : length;
    if (line_end > at && text[line_end - 1] == '\r') --line_end;
    std::size_t i = at;
    at = next;
    if (i == line_end) continue;
    if (!is_digit(text[i])) {
      result.problem = TokeniseProblem::no_line_number;
      return result;
    }
    unsigned long number = 0;
    while (i < line_end && is_digit(text[i]) && number <= 65535)
      number = number * 10 + static_cast<unsigned>(text[i++] - '0');
    if (number > 65535) {
      result.problem = TokeniseProblem::line_number_too_large;
      return result;
    }
    result.number = static_cast<unsigned>(number);
    if (any && result.number <= result.previous) {
      result.problem = TokeniseProblem::not_ascending;
      return result;
    }
    if (i < line_end && text[i] == ' ') ++i;  // the one space the listing puts after the number
    const std::size_t start = w.used;
    put(w, 0);
    put(w, 0);
    put(w, number & 0xFF);
    put(w, number >> 8);
    Line line = {dialect, text + i, line_end - i, w, result};
    tokenise_body(line);
    if (result.problem != TokeniseProblem::none) return result;
    put(w, dialect.terminator);
    const std::size_t line_length = w.used - start;
    if (w.full || line_length > 0xFFFF) {
      result.problem = TokeniseProblem::too_large;
      return result;
    }
    out[start] = static_cast<unsigned char>(line_length & 0xFF);
    out[start + 1] = static_cast<unsigned char>(line_length >> 8);
    result.previous = result.number;
    ++result.lines;
    any = true;
  }
  put(w, 0);
  put(w, 0);
  if (w.full) {
    result.problem = TokeniseProblem::too_large;
    return result;
  }
  result.size = w.used;
  return result;
}

// The lower-case letters' codes, and the few characters beyond ASCII.
#include "content/sharp_characters.h"

#include <cstring>

namespace {

// a to z.
const unsigned char kLowerCase[26] = {0xA1, 0x9A, 0x9F, 0x9C, 0x92, 0xAA, 0x97, 0x98, 0xA6, 0xAF, 0xA9, 0xB8, 0xB3,
                                      0xB0, 0xB7, 0x9E, 0xA0, 0x9D, 0xA4, 0x96, 0xA5, 0xAB, 0xA3, 0x9B, 0xBD, 0xA2};

struct Symbol {
  unsigned byte;
  const char* utf8;
  // When set, the reading and writing functions pass the row over unless their caller asks for the
  // European set; sharp_character_meant looks at these rows alone.
  bool european_only;
};

const Symbol kSymbols[] = {{0x5E, "\xE2\x86\x91", false},  // up arrow, where ASCII later put ^
                           {0x5F, "\xE2\x86\x90", false},  // left arrow, where ASCII later put _
                           {0xFB, "\xC2\xA3", true}};      // pound sign

// The curly quotes a phone's keyboard puts in place of the plain ones.
struct CurlyQuote {
  unsigned code_point, byte;
};
const CurlyQuote kCurlyQuotes[] = {{0x201C, 0x22}, {0x201D, 0x22}, {0x201E, 0x22}, {0x2018, 0x27}, {0x2019, 0x27}};

// The code point of the UTF-8 sequence at `text`, or 0 where it is not one.
unsigned code_point_at(const char* text, std::size_t length) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text);
  // A byte below C0 is returned as it stands, even a stray continuation byte; such values are too
  // small to match a private-use range or a curly quote.
  if (length == 0 || bytes[0] < 0xC0) return length > 0 ? bytes[0] : 0;
  const std::size_t count = bytes[0] >= 0xF0 ? 4 : bytes[0] >= 0xE0 ? 3 : 2;
  if (length < count) return 0;
  // The mask drops the length bits of the lead byte. For E2 80 9C, count is 3 and the mask 0F,
  // leaving 2; the two following bytes add six bits each, giving 80 and then 201C.
  unsigned value = bytes[0] & (0x7F >> count);
  for (std::size_t i = 1; i < count; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    value = value << 6 | (bytes[i] & 0x3F);
  }
  return value;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

// Nothing here ends `out` with a zero, so the caller must go by the returned length.
std::size_t sharp_character(unsigned byte, bool european, char* out) {
  if (byte >= 0x20 && byte <= 0x5D) {
    out[0] = static_cast<char>(byte);
    return 1;
  }
  // The table is indexed by letter, so going from byte to letter takes a search; its codes are all
  // different, so at most one letter matches.
  for (unsigned letter = 0; letter < 26; ++letter) {
    if (kLowerCase[letter] == byte) {
      out[0] = static_cast<char>('a' + letter);
      return 1;
    }
  }
  for (const Symbol& symbol : kSymbols) {
    if (symbol.byte != byte || (symbol.european_only && !european)) continue;
    const std::size_t length = std::strlen(symbol.utf8);
    std::memcpy(out, symbol.utf8, length);
    return length;
  }
  return 0;
}

std::size_t sharp_escape(unsigned byte, char* out) {
  const char digits[] = "0123456789ABCDEF";
  out[0] = '{';
  out[1] = digits[byte >> 4 & 15];
  out[2] = digits[byte & 15];
  out[3] = '}';
  return 4;
}

std::size_t sharp_text(unsigned byte, bool european, char* out) {
  const std::size_t length = sharp_character(byte, european, out);
  return length != 0 ? length : sharp_escape(byte, out);
}

// `byte` is set only when the result is not 0.
std::size_t read_sharp_character(const char* text, std::size_t length, bool european, unsigned& byte) {
  if (length == 0) return 0;
  const char c = text[0];
  if (c == '{') {
    // The length is tested first, so a short text is never read past its end. Hex digits of either
    // case pass: "{a5}" gives 10 * 16 + 5 = A5.
    if (length < 4 || text[3] != '}' || hex_value(text[1]) < 0 || hex_value(text[2]) < 0) return 0;
    byte = static_cast<unsigned>(hex_value(text[1]) * 16 + hex_value(text[2]));
    return 4;
  }
  // Bytes of a multi-byte UTF-8 sequence fail this test and the next two whether char is signed or
  // not, and so reach the symbol table.
  if (c >= 0x20 && c <= 0x5D) {
    byte = static_cast<unsigned char>(c);
    return 1;
  }
  if (c >= 'a' && c <= 'z') {
    byte = kLowerCase[c - 'a'];
    return 1;
  }
  if (c == '^' || c == '_') {
    byte = c == '^' ? 0x5E : 0x5F;
    return 1;
  }
  for (const Symbol& symbol : kSymbols) {
    const std::size_t symbol_length = std::strlen(symbol.utf8);
    if ((symbol.european_only && !european) || length < symbol_length) continue;
    if (std::memcmp(text, symbol.utf8, symbol_length) != 0) continue;
    byte = symbol.byte;
    return symbol_length;
  }
  return 0;
}

CharacterMeant sharp_character_meant(const char* text, std::size_t length, unsigned& byte) {
  const unsigned code_point = code_point_at(text, length);
  // Clearing the low eight bits leaves the page: U+E0A5 gives E000, and its byte is A5.
  if ((code_point & ~0xFFu) == 0xE000 || (code_point & ~0xFFu) == 0xF000) {
    byte = code_point & 0xFF;
    return CharacterMeant::private_use;
  }
  for (const Symbol& symbol : kSymbols) {
    if (symbol.european_only && std::strlen(symbol.utf8) <= length &&
        std::memcmp(text, symbol.utf8, std::strlen(symbol.utf8)) == 0) {
      byte = symbol.byte;
      return CharacterMeant::european;
    }
  }
  for (const CurlyQuote& quote : kCurlyQuotes) {
    if (quote.code_point == code_point) {
      byte = quote.byte;
      return CharacterMeant::plain_quote;
    }
  }
  // `byte` keeps whatever the caller had in it.
  return CharacterMeant::unknown;
}

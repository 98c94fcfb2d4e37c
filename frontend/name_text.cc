// Names between their bytes and text, through the one character table.
#include "frontend/name_text.h"

#include <cstring>

namespace {

// The MZ-700 of Europe's pound sign is a listing's, not a name's: FB in a
// name is shown as its escape on every machine.
constexpr bool kEuropean = false;

// An ASCII byte as text: itself, but for the braces, which start an escape.
bool ascii_character(unsigned byte) { return byte >= 0x20 && byte <= 0x7E && byte != '{' && byte != '}'; }

// Reads one character or escape of `text` in `code`: its length, 0 when
// the code has no such character.
std::size_t read_character(const char* text, std::size_t length, NameCode code, unsigned& byte) {
  if (code == NameCode::sharp || text[0] == '{') return read_sharp_character(text, length, kEuropean, byte);
  const unsigned c = static_cast<unsigned char>(text[0]);
  if (c < 0x20 || c > 0x7E) return 0;
  byte = c;
  return 1;
}

// The letter a Sharp byte stands for, or 0 when it is none.
char sharp_letter(unsigned byte) {
  char text[kLongestSharpText];
  if (sharp_character(byte, kEuropean, text) != 1 || text[0] < 'a' || text[0] > 'z') return 0;
  return text[0];
}

}  // namespace

std::size_t name_text(const char* name, NameCode code, char* out) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::size_t used = 0;
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(name); *c != '\0'; ++c) {
    if (code == NameCode::sharp) {
      used += sharp_text(*c, kEuropean, out + used);
    } else if (ascii_character(*c)) {
      out[used++] = static_cast<char>(*c);
    } else {
      const char escape[] = {'{', kDigits[*c >> 4], kDigits[*c & 15], '}'};
      std::memcpy(out + used, escape, sizeof escape);
      used += sizeof escape;
    }
  }
  out[used] = '\0';
  return used;
}

std::size_t name_from_text(const char* text, NameCode code, char* name) {
  const std::size_t length = std::strlen(text);
  std::size_t first_unknown = length, used = 0;
  for (std::size_t at = 0; at < length && used + 1 < kNameCapacity;) {
    unsigned byte = 0;
    std::size_t taken = read_character(text + at, length - at, code, byte);
    if (taken == 0) {
      if (first_unknown == length) first_unknown = at;
      byte = static_cast<unsigned char>(text[at]);
      taken = 1;
    }
    name[used++] = static_cast<char>(byte);
    at += taken;
  }
  name[used] = '\0';
  return first_unknown;
}

void recode_name(char* name, NameCode from, NameCode to) {
  if (from == to) return;
  for (char* c = name; *c != '\0'; ++c) {
    const unsigned byte = static_cast<unsigned char>(*c);
    if (from == NameCode::sharp) {
      if (const char letter = sharp_letter(byte)) *c = letter;
    } else if (byte >= 'a' && byte <= 'z') {
      unsigned sharp = byte;
      read_sharp_character(c, 1, kEuropean, sharp);
      *c = static_cast<char>(sharp);
    }
  }
}

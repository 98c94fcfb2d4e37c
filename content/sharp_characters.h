// The Sharp MZ machines' character code as files hold it, to and from
// UTF-8: ASCII from 20 to 5D, the 1963 arrows at 5E and 5F, the lower-case
// letters scattered over 92-BD, and the pound sign of the European MZ-700
// at FB. Every other byte (control codes, graphic characters) has no
// character here and is written as an escape, "{A5}", that reads back as
// the byte; the braces themselves are graphic characters in the code.
#ifndef CONTENT_SHARP_CHARACTERS_H_
#define CONTENT_SHARP_CHARACTERS_H_

#include <cstddef>

constexpr std::size_t kLongestSharpText = 4;  // "{A5}", and no character is longer in UTF-8

// Writes the UTF-8 of `byte` at `out` (room for kLongestSharpText) and
// returns its length, or 0 when the byte has no character. `european`:
// FB is the pound sign.
std::size_t sharp_character(unsigned byte, bool european, char* out);

// Writes the escape of `byte`, "{A5}" (kLongestSharpText bytes).
std::size_t sharp_escape(unsigned byte, char* out);

// Writes the text of `byte`: its character, or its escape. Returns the length.
std::size_t sharp_text(unsigned byte, bool european, char* out);

// Reads one character or escape of `text` (`length` bytes there) as a
// Sharp byte. Returns how many text bytes it took, 0 when they are no
// character of the code; `^` and `_` are taken for the arrows.
std::size_t read_sharp_character(const char* text, std::size_t length, bool european, unsigned& byte);

// What a character that is no character of the machine's code stands
// for, where that is known, so that a refusal can say which byte to write.
enum class CharacterMeant : unsigned char {
  unknown,
  private_use,  // a byte as another lister writes it: U+E000 (or U+F000) plus the byte, for its own font
  european,     // a character of the European MZ-700's set alone (the pound sign at FB)
  plain_quote,  // a curly quote, as a phone's keyboard types it, for the plain one
};

// What the character at `text` (`length` bytes of UTF-8) stands for, and
// its byte in `byte`.
CharacterMeant sharp_character_meant(const char* text, std::size_t length, unsigned& byte);

#endif  // CONTENT_SHARP_CHARACTERS_H_

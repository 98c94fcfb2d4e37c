// A program name as people read and type it. The bytes of a name are in
// its format's code (the format table's name_code): the Sharp MZ code for
// mzt, ASCII for p6. As text, each byte is its character (UTF-8), and a
// byte with no character is the escape "{A5}", its two hex digits in
// braces, as the listings write one; a typed name reads back the same way.
#ifndef FRONTEND_NAME_TEXT_H_
#define FRONTEND_NAME_TEXT_H_

#include <cstddef>

#include "content/sharp_characters.h"
#include "formats/format_table.h"
#include "formats/image_record.h"

// Room for the text of any name, and its NUL.
constexpr std::size_t kNameTextCapacity = kLongestSharpText * kNameCapacity;

// Writes the text of `name` (bytes in `code`, up to its NUL) at `out`,
// which has room for kNameTextCapacity bytes. Returns its length.
std::size_t name_text(const char* name, NameCode code, char* out);

// Reads the typed `text` as a name in `code` into `name` (kNameCapacity
// bytes, NUL included; a longer name is cut). A character the code does
// not have stays as its bytes. Returns the offset in `text` of the first
// such character, or its length when there is none.
std::size_t name_from_text(const char* text, NameCode code, char* name);

// Carries `name` from one code into another: a lower-case letter becomes
// the other code's; every other byte stays as it is.
void recode_name(char* name, NameCode from, NameCode to);

#endif  // FRONTEND_NAME_TEXT_H_

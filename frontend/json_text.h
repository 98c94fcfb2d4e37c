// JSON strings, written so that the output is always valid UTF-8 JSON.
#ifndef FRONTEND_JSON_TEXT_H_
#define FRONTEND_JSON_TEXT_H_

#include <cstddef>
#include <cstdio>

// How the bytes of a string are to be read.
enum class JsonText {
  single_bytes,  // a program name: one byte is one character; 0x20-0x7E stand for
                 // themselves, every other byte is written as \u00XX
  utf8,          // a file path: valid UTF-8 passes as it is; control characters
                 // and bytes that are not valid UTF-8 are written as \u00XX
};

// Writes `length` bytes at `text` as a quoted JSON string.
void write_json_string(std::FILE* out, const char* text, std::size_t length, JsonText kind);

#endif  // FRONTEND_JSON_TEXT_H_

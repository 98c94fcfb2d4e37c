// A typed BASIC listing to the program the machine stores: keywords to
// their codes outside strings, REM text and DATA text; S-BASIC's numbers to
// their codes; each line's length, number and terminator; the end marker.
#ifndef CONTENT_BASIC_TOKENISER_H_
#define CONTENT_BASIC_TOKENISER_H_

#include <cstddef>

#include "content/basic_dialects.h"

enum class TokeniseProblem : unsigned char {
  none,
  no_line_number,         // a text line that does not start with its number
  line_number_too_large,  // above 65535
  not_ascending,          // a number not above the one before (`previous`)
  no_sharp_code,          // a character the machine does not have (`character`)
  bad_escape,             // a '{' that starts no escape such as {A5}
  keyword_code,           // outside text, a character whose code is a keyword's (`character`)
  number_too_large,       // a constant beyond what the dialect stores
  too_large,              // the program does not fit in `room` bytes
};

struct TokeniseResult {
  TokeniseProblem problem = TokeniseProblem::none;
  std::size_t size = 0;       // the program's bytes, end marker included
  std::size_t text_line = 0;  // the text line refused, counting from 1
  std::size_t lines = 0;      // program lines made
  unsigned number = 0, previous = 0;
  char character[8] = {};  // no_sharp_code: the character, as UTF-8
};

// Tokenises `length` bytes of `text` into `out` (room for `room` bytes).
// Empty lines are passed over; "\r\n" ends a line as "\n" does.
TokeniseResult tokenise_basic(const BasicDialect& dialect, const char* text, std::size_t length, unsigned char* out,
                              std::size_t room);

#endif  // CONTENT_BASIC_TOKENISER_H_

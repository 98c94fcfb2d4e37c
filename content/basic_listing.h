// A BASIC program's stored lines as the machine lists them: "10 PRINT ...",
// one text line per program line, in UTF-8. A byte with no character and
// no keyword is written as its escape ("{A5}"), so the listing loses
// nothing and tokenises back.
#ifndef CONTENT_BASIC_LISTING_H_
#define CONTENT_BASIC_LISTING_H_

#include <cstddef>

#include "content/basic_dialects.h"

// Where the listing goes: each line's number, its text in pieces, its end.
// A function returning false stops the listing.
struct ListingSink {
  bool (*line_start)(unsigned number, void* context);
  bool (*text)(const char* text, std::size_t length, void* context);
  bool (*line_end)(void* context);
  void* context;
};

enum class ListingStop : unsigned char {
  whole,          // every line, up to the end marker (00 00)
  broken_link,    // a line's length is too short for a line or reaches past the program
  no_end_marker,  // the program's bytes end without the end marker
  sink_stopped,   // the sink asked to stop
};

struct ListingResult {
  ListingStop stop = ListingStop::whole;
  std::size_t offset = 0;  // where the listing stopped: the line or marker that is wrong
  std::size_t lines = 0;   // lines listed
  unsigned last_line = 0;  // the number of the last line listed
};

ListingResult list_basic(const BasicDialect& dialect, const unsigned char* program, std::size_t size,
                         const ListingSink& sink);

#endif  // CONTENT_BASIC_LISTING_H_

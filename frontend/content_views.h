// What is inside a record, as text for people or JSON lines for scripts:
// a BASIC program's listing, a machine-code program's disassembly, or a
// hex dump of any record.
#ifndef FRONTEND_CONTENT_VIEWS_H_
#define FRONTEND_CONTENT_VIEWS_H_

#include <cstdio>

#include "formats/format_table.h"
#include "formats/image_record.h"
#include "frontend/report.h"

enum class ContentView : unsigned char { basic, disassembly, hex_dump };

struct ContentTarget {
  std::FILE* out;
  bool json;
  const char* file;  // the input's name, for messages and the JSON lines
  int record;        // its number in the input
  // Where a warning goes, as "FILE: reason"; null: standard error, as
  // "mcconv: FILE: reason".
  char* warning = nullptr;
  std::size_t warning_room = 0;
  NameCode name_code = NameCode::ascii;  // the record's format's: its name's characters
};

// The view a record gets unless a hex dump is asked for: its attribute and
// load address name a BASIC dialect, or it is machine code. A BASIC record
// of a dialect this tool does not know is a hex dump, with a warning.
ContentView content_view_of(const ImageRecord& record, bool& unknown_basic);

// Writes `record` as `view` to `target`. A BASIC program that stops short is
// listed up to the fault and the fault said (a warning).
void show_content(const ImageRecord& record, ContentView view, const ContentTarget& target, Outcome& outcome);

#endif  // FRONTEND_CONTENT_VIEWS_H_

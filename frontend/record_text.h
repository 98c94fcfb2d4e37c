// A record's values as people and scripts read them: the line of info's
// text output and its JSON object.
#ifndef FRONTEND_RECORD_TEXT_H_
#define FRONTEND_RECORD_TEXT_H_

#include <cstdio>

#include "formats/image_record.h"
#include "frontend/image_reader.h"
#include "frontend/name_text.h"

// "mzt ATTR:01h DTADR:1200h EXADR:1200h SIZE:00F5h", and ` name "..."` for
// formats that carry a name.
void write_values_text(std::FILE* out, const ImageRecord& record, const RecordReport& report);

// Room for a quoted name: each character may take a backslash, and the quotes.
constexpr std::size_t kQuotedNameCapacity = 2 * kNameTextCapacity + 2;

// Writes the record's name in double quotes as the text line shows it: its
// text in the format's code (name_text), '"' and '\' after a backslash.
void quoted_name(const ImageRecord& record, const RecordReport& report, char* out);

// {"file":...,"record":N,"format":...,"attr":...,...,"trailing":N} for an
// accepted record, {"file":...,"error":...} (with "record" past the first)
// for a refused one; then a line feed.
void write_record_json(std::FILE* out, const char* file, const ImageRecord& record, const RecordReport& report,
                       const char* error);

// The object of a refused record alone: {"file":...,"error":...}.
void write_refused_json(std::FILE* out, const char* file, const RecordReport& report, const char* error);

// The JSON object of an accepted record, left open after its last member so
// that a caller can add members; write_record_json closes it.
void open_record_json(std::FILE* out, const char* file, const ImageRecord& record, const RecordReport& report);

// How a recording's block was read: "first copy", "second copy", "rebuilt".
const char* block_read_text(BlockRead read);

// The signal a recording's program was read in, as info names it:
// "mz80b", or "custom 400/400/150/150 us" with the widths measured. Where
// the signal was a row of the family's, its speed is worth saying.
void signal_text(const TapeNotes& tape, char* out, std::size_t capacity, bool& speed_told);

// A salvaged block's doubtful bytes, as offsets in the data block, each
// range first and last included: "0010-001F, 0040" in text, and
// "[[16,31],[64,64]]" in JSON.
void doubtful_text(const TapeNotes& tape, char* out, std::size_t capacity);
void write_doubtful_json(std::FILE* out, const TapeNotes& tape);

// True when the record's format carries a name.
bool carries_name(const RecordReport& report);

#endif  // FRONTEND_RECORD_TEXT_H_

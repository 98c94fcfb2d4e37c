// A record's values as people and scripts read them: the line of info's
// text output and its JSON object.
#ifndef FRONTEND_RECORD_TEXT_H_
#define FRONTEND_RECORD_TEXT_H_

#include <cstdio>

#include "driver/image_record.h"
#include "frontend/image_reader.h"

// "mzt ATTR:01h DTADR:1200h EXADR:1200h SIZE:00F5h", and ` name "..."` for
// formats that carry a name, with bytes outside 0x20-0x7E as \xNN.
void write_values_text(std::FILE* out, const ImageRecord& record, const RecordReport& report);

// {"file":...,"record":N,"format":...,"attr":...,...,"trailing":N} for an
// accepted record, {"file":...,"error":...} (with "record" past the first)
// for a refused one; then a line feed.
void write_record_json(std::FILE* out, const char* file, const ImageRecord& record, const RecordReport& report,
                       const char* error);

// True when the format carries a name (p6 and mzt).
bool carries_name(const RecordReport& report);

#endif  // FRONTEND_RECORD_TEXT_H_

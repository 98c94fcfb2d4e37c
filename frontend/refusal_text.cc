// The reasons, each spelt out once.
#include "frontend/refusal_text.h"

#include <cstdio>
#include <cstring>

#include "frontend/messages.h"

void describe_refusal(const RecordReport& report, char* text, std::size_t capacity) {
  int used = report.number > 1 ? std::snprintf(text, capacity, "record %d: ", report.number) : 0;
  if (used < 0 || static_cast<std::size_t>(used) >= capacity) used = 0;
  char* at = text + used;
  const std::size_t room = capacity - static_cast<std::size_t>(used);
  const char* article = report.format != nullptr ? report.format->article : "";
  const unsigned long long length = report.length;
  switch (report.refusal) {
    case Refusal::none: std::snprintf(at, room, "%s", ""); break;
    case Refusal::cannot_read: std::snprintf(at, room, kCannotRead, std::strerror(report.error)); break;
    case Refusal::not_machine_code: std::snprintf(at, room, kNotMachineCode, length); break;
    case Refusal::too_short: std::snprintf(at, room, kTooShort, article, length); break;
    case Refusal::wrong_marker:
      std::snprintf(at, room, kWrongMarker, report.marker[0], report.marker[1], report.marker[2]);
      break;
    case Refusal::no_sos_line: std::snprintf(at, room, "%s", kNoSosLine); break;
    case Refusal::too_few_numbers: std::snprintf(at, room, "%s", kTooFewNumbers); break;
    case Refusal::empty_block: std::snprintf(at, room, "%s", kEmptyBlock); break;
    case Refusal::block_too_large: std::snprintf(at, room, "%s", kBlockTooLarge); break;
    case Refusal::too_many_records: std::snprintf(at, room, kTooManyRecords, kRecordLimit); break;
  }
}

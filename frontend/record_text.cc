// Text and JSON forms of a record.
#include "frontend/record_text.h"

#include <cstring>

#include "content/basic_dialects.h"
#include "frontend/content_views.h"
#include "frontend/json_text.h"
#include "frontend/messages.h"
#include "frontend/name_text.h"
#include "frontend/tape_report.h"
#include "tape/signal_table.h"

const char* block_read_text(BlockRead read) {
  switch (read) {
    case BlockRead::first_copy: return kFirstCopy;
    case BlockRead::second_copy: return kSecondCopy;
    case BlockRead::rebuilt: return kRebuilt;
  }
  return kFirstCopy;
}

// A short pulse of 0 in `custom` means that the signal is one of the named ones, and its name is
// given; `tape.signal` must not be null then. Otherwise the four pulse widths are written out, and
// `speed_told` is false.
void signal_text(const TapeNotes& tape, char* out, std::size_t capacity, bool& speed_told) {
  const PulseWidths& w = tape.custom;
  speed_told = short_pulse_us(w) == 0;
  if (speed_told) {
    std::snprintf(out, capacity, "%s", tape.signal->name);
  } else {
    std::snprintf(out, capacity, kCustomSignal, w.long_high_us, w.long_low_us, w.short_high_us, w.short_low_us);
  }
}

// A name width of 0 marks a format that stores no name: the text form then leaves the name out,
// and the JSON form gives null.
bool carries_name(const RecordReport& report) { return report.format->name_width > 0; }

void write_values_text(std::FILE* out, const ImageRecord& record, const RecordReport& report) {
  // The arguments must keep the order and types of kInfoValues: a string, then four unsigned
  // values.
  std::fprintf(out, kInfoValues, format_name(*report.format), static_cast<unsigned>(record.ATTR),
               static_cast<unsigned>(record.DTADR), static_cast<unsigned>(record.EXADR),
               static_cast<unsigned>(record.SIZE));
  if (!carries_name(report)) return;
  char name[kQuotedNameCapacity];
  quoted_name(record, report, name);
  std::fprintf(out, " name %s", name);
}

// Nothing here checks the room: `out` must hold the name's text with each character escaped, the
// two quotes and the NUL.
void quoted_name(const ImageRecord& record, const RecordReport& report, char* out) {
  char text[kNameTextCapacity];
  name_text(record.name, report.format->name_code, text);
  *out++ = '"';
  for (const char* c = text; *c != '\0'; ++c) {
    // A quote or backslash gets a backslash before it: A"B is written as "A\"B". The bytes of a
    // longer UTF-8 character are never equal to either, so they pass unchanged.
    if (*c == '"' || *c == '\\') *out++ = '\\';
    *out++ = *c;
  }
  *out++ = '"';
  *out = '\0';
}

void write_refused_json(std::FILE* out, const char* file, const RecordReport& report, const char* error) {
  std::fputs("{\"file\":", out);
  write_json_string(out, file, std::strlen(file), JsonText::utf8);
  // The number is left out for the first record of a file that is no tape, where it would tell
  // nothing.
  if (report.number > 1 || report.tape.present) std::fprintf(out, ",\"record\":%d", report.number);
  // Microseconds become seconds with two decimals: 1500000 gives 1.50.
  if (report.tape.present) std::fprintf(out, ",\"at\":%.2f", static_cast<double>(report.tape.at_us) / 1e6);
  if (report.tape.block_only) {
    std::fprintf(out, ",\"block\":{\"size\":%zu,\"checksum\":\"%s\"}", report.present,
                 report.tape.checksum_right ? "right" : "wrong");
  }
  if (report.tape.salvaged) {
    std::fputs(",\"doubtful\":", out);
    write_doubtful_json(out, report.tape);
  }
  if (report.trace != nullptr) write_program_report_json(report, out);
  // A sound of a kind not read: no raw binary, and no machine code, in it.
  const bool sound = report.refusal == Refusal::compressed_sound || report.refusal == Refusal::rf64_recording ||
                     report.refusal == Refusal::rifx_recording;
  if (sound) std::fputs(",\"sound\":true", out);
  std::fputs(",\"error\":", out);
  write_json_string(out, error, std::strlen(error), JsonText::utf8);
  std::fputs("}\n", out);
}

// Writes one object on one line in both cases. An error takes the shorter form, which does not
// touch `record`, so its values need not be valid then.
void write_record_json(std::FILE* out, const char* file, const ImageRecord& record, const RecordReport& report,
                       const char* error) {
  if (error != nullptr) {
    write_refused_json(out, file, report, error);
    return;
  }
  open_record_json(out, file, record, report);
  if (report.trace != nullptr) write_program_report_json(report, out);
  std::fputs("}\n", out);
}

// Leaves the object without its closing brace, so that the caller can add members of its own, each
// beginning with a comma, and then close it.
void open_record_json(std::FILE* out, const char* file, const ImageRecord& record, const RecordReport& report) {
  std::fputs("{\"file\":", out);
  write_json_string(out, file, std::strlen(file), JsonText::utf8);
  std::fprintf(out,
               ",\"record\":%d,\"format\":\"%s\",\"attr\":%u,\"dtadr\":%u,\"exadr\":%u,\"size\":%u,\"present\":%zu",
               report.number, format_name(*report.format), static_cast<unsigned>(record.ATTR),
               static_cast<unsigned>(record.DTADR), static_cast<unsigned>(record.EXADR),
               static_cast<unsigned>(record.SIZE), report.present);
  std::fputs(",\"name\":", out);
  if (carries_name(report)) {
    // The name as the machine shows it, and the bytes it is stored as.
    char text[kNameTextCapacity];
    const std::size_t length = name_text(record.name, report.format->name_code, text);
    write_json_string(out, text, length, JsonText::utf8);
    std::fputs(",\"name_hex\":\"", out);
    // The cast keeps a byte of 80 or more at two digits: where char is signed, A5 would otherwise
    // print as FFFFFFA5.
    for (const char* c = record.name; *c != '\0'; ++c) std::fprintf(out, "%02X", static_cast<unsigned char>(*c));
    std::fputc('"', out);
  } else {
    // Both keys are written even without a name, so a reader finds the same members for every
    // format.
    std::fputs("null,\"name_hex\":null", out);
  }
  std::fprintf(out, ",\"trailing\":%llu", static_cast<unsigned long long>(report.trailing));
  // The values again as the text shows them, and what the data block is.
  std::fprintf(out, ",\"attr_hex\":\"%02X\",\"dtadr_hex\":\"%04X\",\"exadr_hex\":\"%04X\",\"size_hex\":\"%04X\"",
               static_cast<unsigned>(record.ATTR), static_cast<unsigned>(record.DTADR),
               static_cast<unsigned>(record.EXADR), static_cast<unsigned>(record.SIZE));
  bool unknown_basic = false;
  // The call has to stand on the left of ||: it sets `unknown_basic`, which is read only after it.
  // BASIC of an unknown kind still counts as "basic".
  const bool basic = content_view_of(record, unknown_basic) == ContentView::basic || unknown_basic;
  std::fprintf(out, ",\"content\":\"%s\"", basic ? "basic" : "machine code");
  if (basic) {
    const BasicDialect* dialect =
        basic_dialect_of(static_cast<unsigned>(record.ATTR), static_cast<unsigned>(record.DTADR));
    // No dialect found gives null, not a missing key; for machine code the key is absent.
    if (dialect != nullptr) {
      std::fprintf(out, ",\"dialect\":\"%s\"", dialect->name);
    } else {
      std::fputs(",\"dialect\":null", out);
    }
  }
  if (report.tape.present) {
    std::fprintf(out, ",\"at\":%.2f,\"header\":\"%s\",\"data\":\"%s\"", static_cast<double>(report.tape.at_us) / 1e6,
                 block_read_text(report.tape.header), block_read_text(report.tape.data));
    // signal_text reads the signal's name, so it is called only when there is a signal. The speed
    // is printed here for a custom signal too, whatever `speed_told` says.
    if (report.tape.signal != nullptr) {
      char name[64];
      bool speed_told = false;
      signal_text(report.tape, name, sizeof name, speed_told);
      std::fprintf(out, ",\"signal\":\"%s\",\"speed\":%.2f", name, report.tape.speed);
    }
    if (report.tape.channels > 1) {
      std::fprintf(out, ",\"channel\":%u,\"channels\":%u", report.tape.channel, report.tape.channels);
    }
  }
}

// Writes the ranges in hex, separated by commas. `end` lies one past the last byte, so 1200 to
// 1210 shows as "1200-120F", and a range of one byte as "1200" alone. `capacity` must be at least
// 1; with no ranges the text is empty.
void doubtful_text(const TapeNotes& tape, char* out, std::size_t capacity) {
  std::size_t used = 0;
  out[0] = '\0';
  for (std::size_t i = 0; i < tape.doubtful_count && used < capacity; ++i) {
    const ByteRange& r = tape.doubtful[i];
    const char* separator = i == 0 ? "" : ", ";
    const int n = r.end - r.start == 1
                      ? std::snprintf(out + used, capacity - used, "%s%04X", separator, r.start)
                      : std::snprintf(out + used, capacity - used, "%s%04X-%04X", separator, r.start, r.end - 1);
    if (n < 0) return;
    // A cut piece still adds its full length, which takes `used` to `capacity` or beyond and ends
    // the loop before `capacity - used` could wrap.
    used += static_cast<std::size_t>(n);
  }
}

// The same ranges as pairs of decimal numbers, the last byte included: 1200 to 1210 in hex gives
// [4608,4623]. A single byte is still a pair, with both numbers equal, and no ranges give [].
void write_doubtful_json(std::FILE* out, const TapeNotes& tape) {
  std::fputc('[', out);
  for (std::size_t i = 0; i < tape.doubtful_count; ++i) {
    std::fprintf(out, "%s[%u,%u]", i == 0 ? "" : ",", tape.doubtful[i].start, tape.doubtful[i].end - 1);
  }
  std::fputc(']', out);
}

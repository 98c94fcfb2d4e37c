// Text and JSON forms of a record.
#include "frontend/record_text.h"

#include <cstring>

#include "frontend/json_text.h"
#include "frontend/messages.h"

bool carries_name(const RecordReport& report) {
  const char* name = format_name(*report.format);
  return std::strcmp(name, "p6") == 0 || std::strcmp(name, "mzt") == 0;
}

void write_values_text(std::FILE* out, const ImageRecord& record, const RecordReport& report) {
  std::fprintf(out, kInfoValues, format_name(*report.format), static_cast<unsigned>(record.ATTR),
               static_cast<unsigned>(record.DTADR), static_cast<unsigned>(record.EXADR),
               static_cast<unsigned>(record.SIZE));
  if (!carries_name(report)) return;
  std::fputs(" name \"", out);
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(record.name); *c != '\0'; ++c) {
    if (*c == '"' || *c == '\\') {
      std::fprintf(out, "\\%c", *c);
    } else if (*c >= 0x20 && *c <= 0x7E) {
      std::fputc(*c, out);
    } else {
      std::fprintf(out, "\\x%02X", *c);
    }
  }
  std::fputc('"', out);
}

void write_record_json(std::FILE* out, const char* file, const ImageRecord& record, const RecordReport& report,
                       const char* error) {
  std::fputs("{\"file\":", out);
  write_json_string(out, file, std::strlen(file), JsonText::utf8);
  if (error != nullptr) {
    if (report.number > 1) std::fprintf(out, ",\"record\":%d", report.number);
    std::fputs(",\"error\":", out);
    write_json_string(out, error, std::strlen(error), JsonText::utf8);
    std::fputs("}\n", out);
    return;
  }
  std::fprintf(out, ",\"record\":%d,\"format\":\"%s\",\"attr\":%u,\"dtadr\":%u,\"exadr\":%u,\"size\":%u,\"present\":%zu",
               report.number, format_name(*report.format), static_cast<unsigned>(record.ATTR),
               static_cast<unsigned>(record.DTADR), static_cast<unsigned>(record.EXADR),
               static_cast<unsigned>(record.SIZE), report.present);
  std::fputs(",\"name\":", out);
  if (carries_name(report)) {
    write_json_string(out, record.name, std::strlen(record.name), JsonText::single_bytes);
  } else {
    std::fputs("null", out);
  }
  std::fprintf(out, ",\"trailing\":%llu}\n", static_cast<unsigned long long>(report.trailing));
}

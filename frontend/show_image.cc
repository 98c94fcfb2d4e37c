// info's output for one input.
#include "frontend/show_image.h"

#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/record_text.h"
#include "frontend/refusal_text.h"

namespace {

ImageRecord g_record;  // 64 KiB: kept off the stack

}  // namespace

void show_image(const char* path, ByteSource& input, const FormatEntry* from, const HeaderOverrides& overrides,
                bool json, std::FILE* out, Outcome& outcome) {
  ImageReader reader;
  start_image(reader, input, from);
  RecordReport report;
  bool several = false;
  char reason[256];
  while (next_record(reader, g_record, report)) {
    several = several || report.more;
    if (report.refusal != Refusal::none) {
      describe_refusal(report, reason, sizeof reason);
      report_problem(path, reason);
      outcome.failed();
      if (json) write_record_json(out, path, g_record, report, reason);
      continue;
    }
    complete_record(*report.format, path, overrides, g_record);
    apply_overrides(overrides, g_record);
    const bool short_block = report.present < static_cast<std::size_t>(g_record.SIZE);
    if (short_block) outcome.warned();
    if (json) {
      write_record_json(out, path, g_record, report, nullptr);
      continue;
    }
    std::fputs(path, out);
    if (several) std::fprintf(out, ": record %d", report.number);
    std::fputs(": ", out);
    write_values_text(out, g_record, report);
    std::fputc('\n', out);
    if (short_block) std::fprintf(out, kInfoShortBlock, report.present, static_cast<unsigned>(g_record.SIZE));
    if (report.trailing > 0) std::fprintf(out, kInfoTrailing, static_cast<unsigned long long>(report.trailing));
  }
}

void show_unreadable(const char* path, const char* reason, std::FILE* out) {
  RecordReport none;
  write_record_json(out, path, g_record, none, reason);
}

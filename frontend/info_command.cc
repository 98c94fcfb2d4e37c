// mcconv info: each record's format, values, name and problems; nothing is
// written to disk.
#include <getopt.h>

#include <cstdio>

#include "frontend/command_line.h"
#include "frontend/commands.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/record_text.h"
#include "frontend/refusal_text.h"

namespace {

enum LongOnly { kJson = 256, kFrom };

const option kInfoOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"from", required_argument, nullptr, kFrom},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

ImageRecord g_record;
ByteSource g_input;

// Shows every record of one input; returns how it went.
void show_file(const char* path, const FormatEntry* from, bool json, Outcome& outcome) {
  FileIdentity identity;
  char reason[256];
  if (!open_named_input(path, g_input, identity, reason, sizeof reason)) {
    outcome.failed();
    if (json) write_record_json(stdout, path, g_record, RecordReport(), reason);
    return;
  }
  ImageReader reader;
  start_image(reader, g_input, from);
  RecordReport report;
  bool several = false;
  while (next_record(reader, g_record, report)) {
    several = several || report.more;
    if (report.refusal != Refusal::none) {
      describe_refusal(report, reason, sizeof reason);
      report_problem(path, reason);
      outcome.failed();
      if (json) write_record_json(stdout, path, g_record, report, reason);
      continue;
    }
    const bool short_block = report.present < static_cast<std::size_t>(g_record.SIZE);
    if (short_block) outcome.warned();
    if (json) {
      write_record_json(stdout, path, g_record, report, nullptr);
      continue;
    }
    std::fputs(path, stdout);
    if (several) std::fprintf(stdout, ": record %d", report.number);
    std::fputs(": ", stdout);
    write_values_text(stdout, g_record, report);
    std::fputc('\n', stdout);
    if (short_block) std::fprintf(stdout, kInfoShortBlock, report.present, static_cast<unsigned>(g_record.SIZE));
    if (report.trailing > 0) std::fprintf(stdout, kInfoTrailing, static_cast<unsigned long long>(report.trailing));
  }
  close_input(g_input);
}

}  // namespace

int run_info(int argc, char* argv[]) {
  bool json = false;
  const FormatEntry* from = nullptr;
  opterr = 0;
  optind = 0;
  for (int c; (c = getopt_long(argc, argv, ":h", kInfoOptions, nullptr)) != -1;) {
    switch (c) {
      case kJson: json = true; break;
      case kFrom:
        from = find_format_by_name(optarg);
        if (from == nullptr) return usage_error(kUnknownFormat, optarg);
        if (from == find_format_by_name("bin")) return usage_error(kInfoNoBin);
        break;
      case 'h': std::fputs(kInfoUsage, stdout); return 0;
      case ':': return usage_error(kMissingValue, argv[optind - 1]);
      default: return usage_error(kUnknownOption, argv[optind - 1]);
    }
  }
  if (optind >= argc) return usage_error(kNoFiles);
  Outcome outcome;
  for (int i = optind; i < argc; ++i) show_file(argv[i], from, json, outcome);
  return outcome.status;
}

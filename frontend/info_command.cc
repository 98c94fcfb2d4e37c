// mcconv info: each record's format, values, name and problems; nothing is
// written to disk.
#include <getopt.h>

#include <cstdio>

#include "frontend/command_line.h"
#include "frontend/commands.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/show_image.h"

namespace {

enum LongOnly { kJson = 256, kFrom };

const option kInfoOptions[] = {
    {"json", no_argument, nullptr, kJson},
    {"from", required_argument, nullptr, kFrom},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

ByteSource g_input;

void show_file(const char* path, const FormatEntry* from, bool json, Outcome& outcome) {
  FileIdentity identity;
  char reason[256];
  if (!open_named_input(path, g_input, identity, reason, sizeof reason)) {
    outcome.failed();
    if (json) show_unreadable(path, reason, stdout);
    return;
  }
  show_image(path, g_input, from, HeaderOverrides(), json, stdout, outcome);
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

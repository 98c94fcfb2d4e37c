// mcconv info: each record's format, values, name and problems; nothing is
// written to disk.
#include <cstdio>

#include "frontend/commands.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/named_input.h"
#include "frontend/options.h"
#include "frontend/report.h"
#include "frontend/show_image.h"
#include "frontend/signal_options.h"

namespace {

const OptionId kInfoOptions[] = {OptionId::json, OptionId::from, OptionId::machine, OptionId::help};

struct InfoOptions {
  bool json = false;
  const FormatEntry* from = nullptr;
  SignalChoice signal;  // --machine: the family a recording is read as
};

bool take(OptionId id, const char* value, void* context) {
  InfoOptions& options = *static_cast<InfoOptions*>(context);
  if (id == OptionId::json) options.json = true;
  if (id == OptionId::machine) return take_machine(value, options.signal);
  if (id != OptionId::from) return true;
  options.from = find_format_by_name(value);
  if (options.from == nullptr) {
    usage_error(kUnknownFormat, value);
    return false;
  }
  if (!options.from->carries_values) {
    usage_error(kInfoNoBin);
    return false;
  }
  return true;
}

ByteSource g_input;

void show_file(const char* path, const InfoOptions& options, Outcome& outcome) {
  const bool json = options.json;
  FileIdentity identity;
  char reason[256];
  if (!open_named_input(path, g_input, identity, reason, sizeof reason)) {
    outcome.failed();
    if (json) show_unreadable(input_name(path), reason, stdout);
    return;
  }
  show_image(path, g_input, options.from, chosen_family(options.signal), HeaderOverrides(),
             json ? ShowAs::json : ShowAs::text, stdout, outcome);
  close_input(g_input);
}

}  // namespace

const CommandSyntax kInfoSyntax = {"info", kInfoOptions, sizeof kInfoOptions / sizeof kInfoOptions[0], kInfoUsage};

int run_info(int argc, char* argv[]) {
  InfoOptions options;
  int first_file = argc;
  const int status = scan_options(kInfoSyntax, argc, argv, take, &options, first_file);
  if (status >= 0) return status;
  char** files = argv + first_file;
  int count = argc - first_file;
  take_standard_input_when_no_file(files, count);
  if (count == 0) return usage_error(kNoFiles);
  Outcome outcome;
  for (int i = 0; i < count; ++i) show_file(files[i], options, outcome);
  return outcome.status;
}

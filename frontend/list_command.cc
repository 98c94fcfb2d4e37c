// mcconv list: what is inside a record, on standard output: a BASIC
// program's listing, a machine-code program's disassembly, or (--hex) a hex
// dump. Nothing is written to disk.
#include <cstdio>
#include <cstring>

#include "frontend/command_run.h"
#include "frontend/commands.h"
#include "frontend/content_views.h"
#include "frontend/conversion_options.h"
#include "frontend/conversion_output.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/named_input.h"
#include "frontend/options.h"
#include "frontend/records_left.h"
#include "frontend/refusal_text.h"
#include "frontend/report.h"
#include "frontend/signal_options.h"

namespace {

const OptionId kListOptions[] = {OptionId::hex,  OptionId::record,  OptionId::all_records, OptionId::json,
                                 OptionId::from, OptionId::machine, OptionId::channel,     OptionId::help};

struct ListOptions {
  bool hex = false;
  bool json = false;
  bool all_records = false;
  int record = 0;  // 0: the first
  const FormatEntry* from = nullptr;
  SignalChoice signal;
};

bool take(OptionId id, const char* value, void* context) {
  ListOptions& options = *static_cast<ListOptions*>(context);
  switch (id) {
    case OptionId::hex: options.hex = true; return true;
    case OptionId::json: options.json = true; return true;
    case OptionId::all_records: options.all_records = true; return true;
    case OptionId::record: return take_record_number(value, options.record);
    case OptionId::machine: return take_machine(value, options.signal);
    case OptionId::channel: return take_channel(value, options.signal);
    case OptionId::from: return take_record_format("list", value, kListNoBin, options.from);
    default: return true;
  }
}

// What list keeps while it runs, from plain_new: the input and its 64 KiB
// records.
struct ListRun {
  ListOptions options;
  Outcome outcome;
  ByteSource input;
  ImageRecord record{}, scratch{};  // scratch: the records after the one asked for, counted
};

void show_record(ListRun& run, const char* path, const RecordReport& report) {
  const ListOptions& options = run.options;
  bool unknown_basic = false;
  ContentView view = content_view_of(run.record, unknown_basic);
  if (unknown_basic && !options.hex) {
    char reason[256];
    std::snprintf(reason, sizeof reason, kUnknownBasic, static_cast<unsigned>(run.record.DTADR));
    report_problem(input_name(path), reason);
    run.outcome.warned();
  }
  if (options.hex) view = ContentView::hex_dump;
  // A block cut short is listed with its zeros, and said so.
  warn_of_short_block(path, report, run.record, run.outcome, kListShortBlock);
  ContentTarget target = {stdout, options.json, input_name(path), report.number};
  target.name_code = report.format->name_code;
  show_content(run.record, view, target, run.outcome);
}

// Without --record, "2 more records not listed" after the first.
void tell_records_left(ListRun& run, ImageReader& reader, const char* path, const RecordReport& report,
                       Outcome& outcome) {
  if (run.options.record != 0 || !report.more) return;
  const RecordsLeft left = count_remaining_records(reader, run.scratch);
  if (left.changed) {
    report_problem(input_name(path), kInputChanged);
    outcome.failed();
  } else {
    warn_of_records_left(path, left, kMoreRecordsListed, outcome);
  }
}

void list_file(ListRun& run, const char* path) {
  const ListOptions& options = run.options;
  Outcome& outcome = run.outcome;
  FileIdentity identity;
  char reason[256];
  if (!open_named_input(path, run.input, identity, reason, sizeof reason)) {
    outcome.failed();
    return;
  }
  ImageReader reader;
  start_image(reader, run.input, options.from, chosen_family(options.signal), options.signal.channel, path);
  const int wanted = options.record != 0 ? options.record : 1;
  RecordReport report;
  bool found = false;
  while (next_record(reader, run.record, report)) {
    warn_of_recording_options(path, report, {options.signal.channel, options.signal.machine, false}, outcome);
    const bool listed = options.all_records || report.number == wanted;
    if (report.refusal != Refusal::none) {
      // A program of a recording that could not be read is passed over,
      // unless it is the one asked for.
      if (report.tape.present && !listed) continue;
      describe_refusal(report, reason, sizeof reason);
      report_problem(input_name(path), reason);
      outcome.failed();
      found = true;
      if (report.more && options.all_records) continue;
      // The first program of a recording refused: the others are counted.
      if (report.tape.present) tell_records_left(run, reader, path, report, outcome);
      break;
    }
    if (!listed) continue;
    found = true;
    show_record(run, path, report);
    if (options.all_records) continue;
    tell_records_left(run, reader, path, report, outcome);
    break;
  }
  const int records = reader.records;
  end_image(reader);
  close_input(run.input);
  if (!found) {
    std::snprintf(reason, sizeof reason, kNoSuchRecord, wanted, records);
    report_problem(input_name(path), reason);
    outcome.failed();
  }
}

// Lists the inputs of the command line in `run`; returns the exit status.
int list_all(ListRun& run, int argc, char* argv[]) {
  ListOptions& options = run.options;
  int first_file = argc;
  const int status = scan_options(kListSyntax, argc, argv, take, &options, first_file);
  if (status >= 0) return status;
  if (options.record != 0 && options.all_records) return usage_error(kRecordChoice);
  char** files = argv + first_file;
  int count = argc - first_file;
  take_standard_input_when_no_file(files, count);
  if (count == 0) return usage_error(kNoFiles);
  for (int i = 0; i < count; ++i) list_file(run, files[i]);
  return run.outcome.status;
}

}  // namespace

const CommandSyntax kListSyntax = {"list", kListOptions, sizeof kListOptions / sizeof kListOptions[0], kListUsage};

int run_list(int argc, char* argv[]) { return run_command(kListSyntax.name, list_all, argc, argv); }

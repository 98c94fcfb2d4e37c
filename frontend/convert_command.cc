// mcconv convert: each input, or each record of a tape image, to a file of
// its own, through the same output code as the six commands.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/commands.h"
#include "frontend/conversion_options.h"
#include "frontend/conversion_output.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/named_input.h"
#include "frontend/output_name.h"
#include "frontend/record_output.h"
#include "frontend/record_text.h"
#include "frontend/refusal_text.h"
#include "frontend/report.h"
#include "frontend/written_paths.h"
#include "platform/interrupts.h"
#include "platform/output_file.h"

namespace {

const OptionId kConvertOptions[] = {
    OptionId::to,      OptionId::from, OptionId::output, OptionId::directory, OptionId::force,       OptionId::load,
    OptionId::exec,    OptionId::attr, OptionId::name,   OptionId::record,    OptionId::all_records, OptionId::rate,
    OptionId::machine, OptionId::fast, OptionId::pulses, OptionId::salvage,   OptionId::verbose,     OptionId::help,
};

// Static: 64 KiB records and 8 KiB of paths, the same for every file, so
// memory does not grow with the number of files.
ImageRecord g_record, g_scratch;
ByteSource g_input;
OutputFile g_output;
RecordOutput g_records;

// Writes `record` to `path` ("-": standard output). Returns false, after
// reporting why, when nothing was made.
bool write_record(const char* input, const char* path, const ConversionOptions& options, const FileIdentity& identity,
                  const RecordReport& report, ImageRecord& record) {
  if (!open_conversion_output(path, options, &identity, g_output)) return false;
  OutputSink sink{&g_output, 0};
  start_conversion_records(g_records, options, sink);
  OutputStep step = add_to_output(g_records, *report.format, input, report.kept, options.overrides, record);
  const OutputStep finished = finish_output(g_records, step == OutputStep::done);
  if (step == OutputStep::done) step = finished;
  if (!finish_conversion_output(g_output, step_succeeded(step, path), sink.error, path)) return false;
  tell_written(input, path, options, record);
  tell_sound(path, options, g_records.samples);
  return true;
}

// Where record `number` of `input` goes; false (reported) when it has no place.
bool output_path_for(const char* input, int number, bool damaged, const ConversionOptions& options,
                     char (&path)[kOutputPathCapacity]) {
  if (options.output != nullptr) return std::snprintf(path, sizeof path, "%s", options.output) > 0;
  if (is_standard_stream(input)) {
    if (options.folder == nullptr && !options.all_records) return std::snprintf(path, sizeof path, "-") > 0;
    report_problem(input_name(input), kNoFileName);
    return false;
  }
  // A salvaged program's name says it is damaged: game.damaged.mzt.
  char suffix[32] = "";
  const std::size_t numbered = options.all_records ? write_number_suffix(number, suffix, sizeof suffix) : 0;
  if (damaged) std::snprintf(suffix + numbered, sizeof suffix - numbered, ".damaged");
  if (default_output_path(input, options.folder, suffix, options.to->extension, path, sizeof path)) return true;
  char reason[kReasonCapacity];
  std::snprintf(reason, sizeof reason, kCannotCreate, std::strerror(ENAMETOOLONG));
  report_problem(input_name(input), reason);
  return false;
}

// Converts one record and reports what to: false when it failed. A
// salvaged one is written with a warning that says what is doubtful.
bool convert_record(const char* input, const RecordReport& report, const FileIdentity& identity,
                    const ConversionOptions& options, Outcome& outcome) {
  char path[kOutputPathCapacity];
  const bool damaged = report.tape.salvaged || (report.tape.block_only && !report.tape.checksum_right);
  // A block without a header has no values for a header: its bytes alone.
  ConversionOptions as_bytes = options;
  if (report.tape.block_only) as_bytes.to = find_format_by_name("bin");
  if (!output_path_for(input, report.number, damaged, as_bytes, path)) {
    outcome.failed();
    return false;
  }
  const bool file = !is_standard_stream(path);
  if (file && written_before(path)) {
    char reason[kReasonCapacity];
    std::snprintf(reason, sizeof reason, kWrittenBefore, path);
    report_problem(input_name(input), reason);
    outcome.failed();
    return false;
  }
  if (!write_record(input, path, as_bytes, identity, report, g_record)) {
    outcome.failed();
    return false;
  }
  if (file) note_written(path);
  if (report.trailing > 0 && (options.verbose || !report.trailing_pad)) {
    char reason[kReasonCapacity];
    std::snprintf(reason, sizeof reason, report.trailing_pad ? kTrailingPadNote : kTrailingLeftOut,
                  static_cast<unsigned long long>(report.trailing), report.trailing == 1 ? "" : "s");
    report_problem(input_name(input), reason);
    if (!report.trailing_pad) outcome.warned();
  }
  if (report.filled > 0) {
    char reason[kReasonCapacity];
    std::snprintf(reason, sizeof reason, kHexFilled, report.filled, report.filled == 1 ? "" : "s");
    report_problem(input_name(input), reason);
    outcome.warned();
  }
  if (report.refusal != Refusal::none) {
    char what[kReasonCapacity], doubtful[256], reason[2 * kReasonCapacity + 256];
    describe_refusal(report, what, sizeof what);
    doubtful_text(report.tape, doubtful, sizeof doubtful);
    if (report.tape.salvaged) {
      std::snprintf(reason, sizeof reason, kSalvaged, what, output_name(path), doubtful);
    } else {
      std::snprintf(reason, sizeof reason, kBlockWritten, what, output_name(path));
    }
    report_problem(input_name(input), reason);
    outcome.warned();
    return true;
  }
  warn_of_short_block(input, report, g_record, outcome);
  return true;
}

void convert_file(const char* input, const ConversionOptions& options, Outcome& outcome) {
  FileIdentity identity;
  char reason[kReasonCapacity];
  if (!open_named_input(input, g_input, identity, reason, sizeof reason)) {
    outcome.failed();
    return;
  }
  // Interrupts are held only while reading from a disk: a pipe or a terminal
  // may make the run wait, and Ctrl-C must work then.
  if (!g_input.regular) {
    if (const int signal = pending_interrupt()) end_by_interrupt(signal);
    release_interrupts();
  }
  ImageReader reader;
  start_image(reader, g_input, options.from, options.family);
  reader.state.dialect = options.dialect;
  const int wanted = options.record != 0 ? options.record : 1;
  RecordReport report;
  bool found = false, refused = false, skipped = false;
  int ignored = 0, written = 0;
  while (next_record(reader, g_record, report)) {
    const bool salvageable = report.tape.salvaged || report.tape.block_only;
    const bool salvage = options.salvage && salvageable;
    if (salvage && options.all_records) {
      written += convert_record(input, report, identity, options, outcome) ? 1 : 0;
      skipped = true;
      continue;
    }
    if (salvage && report.number == wanted) {
      found = true;
      break;
    }
    if (report.refusal != Refusal::none) {
      // A program of a recording that could not be read is passed over: the
      // recording goes on, and every program read whole is given. The one
      // asked for by number, or an input that gives nothing, is an error.
      const bool asked_for = !options.all_records && report.number == wanted;
      if (report.tape.present && !asked_for) {
        if (options.all_records) {
          describe_refusal(report, reason, sizeof reason);
          if (salvageable) std::strncat(reason, kSalvageHint, sizeof reason - std::strlen(reason) - 1);
          report_problem(input_name(input), reason);
          skipped = true;
        }
        continue;
      }
      describe_refusal(report, reason, sizeof reason);
      if (salvageable) std::strncat(reason, kSalvageHint, sizeof reason - std::strlen(reason) - 1);
      report_problem(input_name(input), reason);
      refused = true;
      break;
    }
    if (options.all_records) {
      written += convert_record(input, report, identity, options, outcome) ? 1 : 0;
    } else if (report.number == wanted) {
      found = true;
      if (options.record == 0 && report.more) ignored = count_remaining_records(reader, g_scratch);
      break;
    }
  }
  const int records = reader.records;
  end_image(reader);
  // One record is written once its input is closed: the output may be that
  // very file, replaced whole.
  close_input(g_input);
  if (options.all_records) {
    // Some programs given and others not: a warning; none: an error.
    if ((refused || skipped) && written > 0 && report.tape.present) {
      outcome.warned();
    } else if (refused || (skipped && written == 0)) {
      outcome.failed();
    }
    return;
  }
  if (refused) {
    outcome.failed();
    return;
  }
  if (!found) {
    std::snprintf(reason, sizeof reason, kNoSuchRecord, wanted, records);
    report_problem(input_name(input), reason);
    outcome.failed();
    return;
  }
  if (convert_record(input, report, identity, options, outcome) && ignored > 0) {
    std::snprintf(reason, sizeof reason, kMoreRecords, ignored, ignored == 1 ? "" : "s");
    report_problem(input_name(input), reason);
    outcome.warned();
  }
}

// True when binary data would go to standard output, and it is a terminal.
bool writes_to_terminal(const ConversionOptions& options) {
  bool to_output = options.output != nullptr && is_standard_stream(options.output);
  for (int i = 0; i < options.file_count && options.output == nullptr && options.folder == nullptr; ++i) {
    to_output = to_output || (is_standard_stream(options.files[i]) && !options.all_records);
  }
  return to_output && standard_output_is_terminal();
}

}  // namespace

const CommandSyntax kConvertSyntax = {"convert", kConvertOptions, sizeof kConvertOptions / sizeof kConvertOptions[0],
                                      kConvertUsage};

int run_convert(int argc, char* argv[]) {
  ConversionOptions options;
  const int status = parse_conversion_options(kConvertSyntax, argc, argv, options);
  if (status >= 0) return status;
  if (options.output != nullptr && options.folder != nullptr) return usage_error(kOutputAndFolder);
  if (options.output != nullptr && options.file_count > 1) return usage_error(kOutputForOne);
  if (options.record != 0 && options.all_records) return usage_error(kRecordChoice);
  if (options.all_records && options.output != nullptr) return usage_error(kAllRecordsOutput);
  if (!options.force && writes_to_terminal(options)) {  // before anything is read
    report_problem(kStandardOutput, kNotToTerminal);
    return 1;
  }
  hold_write_failures();
  if (options.folder != nullptr && !make_folders(options.folder)) {
    char reason[kReasonCapacity];
    std::snprintf(reason, sizeof reason, kCannotMakeFolder, std::strerror(errno));
    report_problem(options.folder, reason);
    return 1;
  }
  Outcome outcome;
  for (int i = 0; i < options.file_count; ++i) convert_file(options.files[i], options, outcome);
  return outcome.status;
}

// mcconv convert: each input, or each record of a tape image, to a file of
// its own, through the same output code as the six commands.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/command_run.h"
#include "frontend/commands.h"
#include "frontend/conversion_options.h"
#include "frontend/conversion_output.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/named_input.h"
#include "frontend/output_name.h"
#include "frontend/record_output.h"
#include "frontend/record_text.h"
#include "frontend/records_left.h"
#include "frontend/refusal_text.h"
#include "frontend/report.h"
#include "frontend/written_paths.h"
#include "platform/interrupts.h"
#include "platform/output_file.h"

namespace {

const OptionId kConvertOptions[] = {
    OptionId::to,      OptionId::from,    OptionId::output, OptionId::directory, OptionId::force,       OptionId::load,
    OptionId::exec,    OptionId::attr,    OptionId::name,   OptionId::record,    OptionId::all_records, OptionId::rate,
    OptionId::machine, OptionId::channel, OptionId::fast,   OptionId::invert,    OptionId::pulses,      OptionId::turbo,
    OptionId::salvage, OptionId::verbose, OptionId::help,
};

// What convert keeps while it runs, from plain_new: 64 KiB records and 8 KiB
// of paths, the same for every file, so that memory does not grow with the
// number of files and nothing large is on the stack.
struct ConvertRun {
  ConversionOptions options;
  Outcome outcome;
  ImageRecord record{}, scratch{};  // scratch: the records after the one asked for, counted
  ByteSource input;
  OutputFile output;
  RecordOutput records;
  WrittenPaths written;  // the outputs made so far
  // -d DIR is made before the first output, not before the first input: an
  // input refused, or a run that ends early, leaves no empty folder.
  bool folder_made = false;
  bool folder_failed = false;  // it could not be made: the run ends there
  int record_count = 0;        // --all-records: the input's, for its outputs' names; 0 when not known
};

// What reading one input's records came to.
struct RecordsRead {
  RecordReport report;   // of the record read last: the one to write, once found
  bool found = false;    // the record asked for, to be written
  bool refused = false;  // a refusal that ends the input, reported
  bool skipped = false;  // --all-records: a program passed over
  int written = 0;       // --all-records: the records written
  RecordsLeft left;      // the records after the first, without --record
};

int wanted_record(const ConversionOptions& options) { return options.record != 0 ? options.record : 1; }

// A program whose best bytes --salvage writes, or a block without a header.
bool salvageable(const RecordReport& report) { return report.tape.salvaged || report.tape.block_only; }

// Writes run.record to `path` ("-": standard output). Returns false, after
// reporting why, when nothing was made.
bool write_record(ConvertRun& run, const char* input, const char* path, const ConversionOptions& options,
                  const FileIdentity& identity, const RecordReport& report) {
  if (!open_conversion_output(path, options, &identity, run.output)) return false;
  OutputSink sink{&run.output, 0};
  start_conversion_records(run.records, options, sink);
  OutputStep step = add_to_output(run.records, *report.format, input, report.kept, options.overrides, run.record);
  const OutputStep finished = finish_output(run.records, step == OutputStep::done);
  if (step == OutputStep::done) step = finished;
  if (!finish_conversion_output(run.output, step_succeeded(step, path), sink.error, path)) return false;
  tell_written(input, path, options, run.record);
  tell_sound(path, options, run.records.samples);
  return true;
}

// Makes -d DIR, with its parents, once. Returns false, reported, when it
// cannot be made.
bool make_output_folder(ConvertRun& run) {
  if (run.options.folder == nullptr || run.folder_made) return true;
  if (run.folder_failed) return false;
  run.folder_made = make_folders(run.options.folder);
  if (run.folder_made) return true;
  char reason[kReasonCapacity];
  std::snprintf(reason, sizeof reason, kCannotMakeFolder, std::strerror(errno));
  report_problem(run.options.folder, reason);
  run.folder_failed = true;
  return false;
}

// Writes the record to `path`, which no earlier input of the run may have
// written. Returns false, reported, when nothing was made.
bool write_new_output(ConvertRun& run, const char* input, const char* path, const ConversionOptions& options,
                      const FileIdentity& identity, const RecordReport& report) {
  const bool file = !is_standard_stream(path);
  if (file && !make_output_folder(run)) return false;
  if (file && written_before(run.written, path)) {
    char reason[kReasonCapacity];
    std::snprintf(reason, sizeof reason, kWrittenBefore, path);
    report_problem(input_name(input), reason);
    return false;
  }
  if (!write_record(run, input, path, options, identity, report)) return false;
  if (file) note_written(run.written, path);
  return true;
}

// True when `input` has no file name to name its outputs by, and -o gives
// none: standard input, written to a folder or split into records.
bool lacks_output_name(const char* input, const ConversionOptions& options) {
  return is_standard_stream(input) && options.output == nullptr && (options.folder != nullptr || options.all_records);
}

// Where record `number` of `input` goes; false (reported) when it has no place.
// Split into records, standard input's outputs are named after -o's path as
// an input's are after its own: "-o parts/tape.mzt" gives parts/tape-1.mzt.
bool output_path_for(const char* input, int number, int count, bool damaged, const ConversionOptions& options,
                     char (&path)[kOutputPathCapacity]) {
  if (options.output != nullptr && !options.all_records) {
    return std::snprintf(path, sizeof path, "%s", options.output) > 0;
  }
  if (options.output == nullptr && is_standard_stream(input)) return std::snprintf(path, sizeof path, "-") > 0;
  const char* named_after = options.output != nullptr ? options.output : input;
  // A salvaged program's name says it is damaged: game.damaged.mzt.
  char suffix[32] = "";
  const std::size_t numbered = options.all_records ? write_number_suffix(number, count, suffix, sizeof suffix) : 0;
  if (damaged) std::snprintf(suffix + numbered, sizeof suffix - numbered, ".damaged");
  if (default_output_path(named_after, options.folder, suffix, options.to->extension, path, sizeof path)) return true;
  char reason[kReasonCapacity];
  std::snprintf(reason, sizeof reason, kCannotCreate, std::strerror(ENAMETOOLONG));
  report_problem(input_name(input), reason);
  return false;
}

// The bytes after the record, and those between Intel HEX records, that
// the output leaves out or fills.
void warn_of_trailing_and_filled(const char* input, const RecordReport& report, bool verbose, Outcome& outcome) {
  if (report.trailing > 0 && (verbose || !report.trailing_pad)) {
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
}

// A refused record written all the same (--salvage, or a block without a
// header): what was wrong, where it went and what is doubtful in it.
void warn_of_salvaged(const char* input, const RecordReport& report, const char* path, Outcome& outcome) {
  char what[kReasonCapacity], doubtful[256], reason[2 * kReasonCapacity + 256];
  describe_refusal(report, what, sizeof what);
  doubtful_text(report.tape, doubtful, sizeof doubtful);
  if (report.tape.salvaged && report.tape.doubtful_count == 0) {
    std::snprintf(reason, sizeof reason, kSalvagedWhole, what, output_name(path));
  } else if (report.tape.salvaged) {
    std::snprintf(reason, sizeof reason, kSalvaged, what, output_name(path), doubtful);
  } else {
    std::snprintf(reason, sizeof reason, kBlockWritten, what, output_name(path));
  }
  report_problem(input_name(input), reason);
  outcome.warned();
}

// Converts the record just read and reports what to: false when it failed.
// A salvaged one is written with a warning that says what is doubtful.
bool convert_record(ConvertRun& run, const char* input, const RecordReport& report, const FileIdentity& identity) {
  char path[kOutputPathCapacity];
  const bool damaged = report.tape.salvaged || (report.tape.block_only && !report.tape.checksum_right);
  // A block without a header has no values for a header: its bytes alone.
  ConversionOptions as_bytes = run.options;
  if (report.tape.block_only) as_bytes.to = find_format_by_name("bin");
  if (!output_path_for(input, report.number, run.record_count, damaged, as_bytes, path) ||
      !write_new_output(run, input, path, as_bytes, identity, report)) {
    run.outcome.failed();
    return false;
  }
  warn_of_trailing_and_filled(input, report, run.options.verbose, run.outcome);
  warn_of_unplaced_turbo(input, as_bytes, run.record, run.outcome);
  if (report.refusal != Refusal::none) {
    warn_of_salvaged(input, report, path, run.outcome);
  } else {
    warn_of_header_kept(input, report, run.outcome);
    warn_of_short_block(input, report, run.record, run.outcome, kShortBlock);
  }
  return true;
}

// Why the record was refused, and what --salvage would do for it.
void report_refusal(const char* input, const RecordReport& report) {
  char reason[kReasonCapacity];
  describe_refusal(report, reason, sizeof reason);
  if (salvageable(report)) std::strncat(reason, kSalvageHint, sizeof reason - std::strlen(reason) - 1);
  report_problem(input_name(input), reason);
}

// A refused record. A program of a recording that could not be read is
// passed over: the recording goes on, and every program read whole is
// given. The one asked for by number, or an input that gives nothing, is an
// error. Returns false when the input's reading ends here.
bool pass_over_refused(const ConversionOptions& options, const char* input, RecordsRead& read) {
  const bool asked_for = !options.all_records && read.report.number == wanted_record(options);
  const bool changed = read.report.refusal == Refusal::input_changed;
  if (read.report.tape.present && !asked_for && !changed) {
    if (options.all_records) {
      report_refusal(input, read.report);
      read.skipped = true;
    }
    return true;
  }
  report_refusal(input, read.report);
  read.refused = true;
  return false;
}

// Takes the record just read: writes it (--all-records), keeps it as the one
// asked for, or passes over it. Returns false when the input's reading ends
// here.
bool take_record(ConvertRun& run, const char* input, const FileIdentity& identity, ImageReader& reader,
                 RecordsRead& read) {
  const ConversionOptions& options = run.options;
  const RecordReport& report = read.report;
  warn_of_recording_options(input, report, recording_options(options), run.outcome);
  const bool asked_for = report.number == wanted_record(options);
  if (options.salvage && salvageable(report)) {
    if (options.all_records) {
      read.written += convert_record(run, input, report, identity) ? 1 : 0;
      read.skipped = true;
      return true;
    }
    if (asked_for) {
      read.found = true;
      return false;
    }
  }
  if (report.refusal != Refusal::none) {
    const bool goes_on = pass_over_refused(options, input, read);
    // The first program of a recording refused: the others are counted,
    // so that the warning tells how to have them.
    if (read.refused && options.record == 0 && report.more && report.tape.present) {
      read.left = count_remaining_records(reader, run.scratch);
    }
    return goes_on;
  }
  if (options.all_records) {
    read.written += convert_record(run, input, report, identity) ? 1 : 0;
    return true;
  }
  if (!asked_for) return true;
  read.found = true;
  if (options.record == 0 && report.more) read.left = count_remaining_records(reader, run.scratch);
  return false;
}

// Opens `input`; false, reported, when it cannot be read.
bool open_input(ConvertRun& run, const char* input, FileIdentity& identity) {
  char reason[kReasonCapacity];
  if (!open_named_input(input, run.input, identity, reason, sizeof reason)) return false;
  // Interrupts are held only while reading from a disk: a pipe or a terminal
  // may make the run wait, and Ctrl-C must work then.
  if (!run.input.regular) {
    if (const int signal = pending_interrupt()) end_by_interrupt(signal);
    release_interrupts();
  }
  return true;
}

// --all-records: counts the records of `input` (open in run.input) by
// reading it through, so that each output's number can be padded to the
// count's width ("-01" to "-12" sort in the records' order), then opens it
// again at its start. An input that cannot be read twice (a pipe) keeps
// names without padding. Returns false, reported, when the input changed
// while it was counted, or cannot be opened again.
bool count_records_first(ConvertRun& run, const char* input, FileIdentity& identity) {
  run.record_count = 0;
  // Standard input has no name to give its outputs.
  if (!run.options.all_records || !run.input.regular || is_standard_stream(input)) return true;
  ImageReader counter;
  start_image(counter, run.input, run.options.from, run.options.family, run.options.signal_choice.channel, input);
  counter.state.dialect = run.options.dialect;
  RecordReport report;
  bool changed = false;
  while (next_record(counter, run.scratch, report)) {
    if (report.refusal == Refusal::input_changed) {
      report_refusal(input, report);
      changed = true;
    }
  }
  run.record_count = counter.records;
  end_image(counter);
  close_input(run.input);
  return !changed && open_input(run, input, identity);
}

// After --all-records: some programs given and others not, a warning; none,
// an error.
void end_all_records(const RecordsRead& read, Outcome& outcome) {
  if (read.report.refusal == Refusal::input_changed) {
    outcome.failed();
  } else if ((read.refused || read.skipped) && read.written > 0 && read.report.tape.present) {
    outcome.warned();
  } else if (read.refused || (read.skipped && read.written == 0)) {
    outcome.failed();
  }
}

// Writes the one record asked for of an input that held `records`.
void write_record_found(ConvertRun& run, const char* input, const FileIdentity& identity, const RecordsRead& read,
                        int records) {
  char reason[kReasonCapacity];
  if (read.refused) {
    warn_of_records_left(input, read.left, kMoreRecords, run.outcome);
    run.outcome.failed();
  } else if (!read.found) {
    std::snprintf(reason, sizeof reason, kNoSuchRecord, wanted_record(run.options), records);
    report_problem(input_name(input), reason);
    run.outcome.failed();
  } else if (read.left.changed) {
    // The record read is whole, but the file is not what it was.
    report_problem(input_name(input), kInputChanged);
    run.outcome.failed();
  } else if (convert_record(run, input, read.report, identity)) {
    warn_of_records_left(input, read.left, kMoreRecords, run.outcome);
  }
}

void convert_file(ConvertRun& run, const char* input) {
  if (lacks_output_name(input, run.options)) {  // said once, before anything is read
    report_problem(input_name(input), kNoFileName);
    run.outcome.failed();
    return;
  }
  FileIdentity identity;
  if (!open_input(run, input, identity) || !count_records_first(run, input, identity)) {
    run.outcome.failed();
    return;
  }
  const ConversionOptions& options = run.options;
  ImageReader reader;
  start_image(reader, run.input, options.from, options.family, options.signal_choice.channel, input);
  reader.state.dialect = options.dialect;
  RecordsRead read;
  while (!run.folder_failed && next_record(reader, run.record, read.report) &&
         take_record(run, input, identity, reader, read)) {}
  const int records = reader.records;
  end_image(reader);
  // One record is written once its input is closed: the output may be that
  // very file, replaced whole.
  close_input(run.input);
  if (options.all_records) {
    end_all_records(read, run.outcome);
  } else {
    write_record_found(run, input, identity, read, records);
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

// Converts each input of the command line in `run`; returns the exit status.
int convert_all(ConvertRun& run, int argc, char* argv[]) {
  ConversionOptions& options = run.options;
  const int status = parse_conversion_options(kConvertSyntax, argc, argv, options);
  if (status >= 0) return status;
  if (options.output != nullptr && options.folder != nullptr) return usage_error(kOutputAndFolder);
  if (options.output != nullptr && options.file_count > 1) return usage_error(kOutputForOne);
  if (options.record != 0 && options.all_records) return usage_error(kRecordChoice);
  // A named input's records are named after it; standard input's after -o.
  const bool from_standard_input = options.file_count == 1 && is_standard_stream(options.files[0]);
  if (options.all_records && options.output != nullptr && !from_standard_input) return usage_error(kAllRecordsOutput);
  if (options.all_records && options.output != nullptr && is_standard_stream(options.output)) {
    return usage_error(kAllRecordsToOutput);
  }
  if (options.unread_warned) run.outcome.warned();
  if (!options.force && writes_to_terminal(options)) {  // before anything is read
    report_problem(kStandardOutput, kNotToTerminal);
    return 1;
  }
  hold_write_failures();
  for (int i = 0; i < options.file_count && !run.folder_failed; ++i) convert_file(run, options.files[i]);
  forget_written(run.written);
  return run.outcome.status;
}

}  // namespace

const CommandSyntax kConvertSyntax = {"convert", kConvertOptions, sizeof kConvertOptions / sizeof kConvertOptions[0],
                                      kConvertUsage};

int run_convert(int argc, char* argv[]) { return run_command(kConvertSyntax.name, convert_all, argc, argv); }

// mcconv join: one tape image holding every record of every input, in the
// order given. It is made whole or not at all.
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
#include "frontend/refusal_text.h"
#include "frontend/report.h"
#include "platform/interrupts.h"
#include "platform/output_file.h"

namespace {

const OptionId kJoinOptions[] = {
    OptionId::to,     OptionId::output, OptionId::from,  OptionId::force,   OptionId::load,    OptionId::exec,
    OptionId::attr,   OptionId::name,   OptionId::rate,  OptionId::machine, OptionId::channel, OptionId::fast,
    OptionId::invert, OptionId::pulses, OptionId::turbo, OptionId::verbose, OptionId::help,
};

// What join keeps while it runs, from plain_new: the 64 KiB record read
// last, the input and the image being made.
struct JoinRun {
  ConversionOptions options;
  Outcome outcome;
  ImageRecord record{};
  ByteSource input;
  OutputFile output;
  RecordOutput records;
  int joined = 0;  // records
};

// Appends every record of `input` to the image, counting them in
// run.joined. Returns false when one cannot be read (reported), but for a
// program of a recording, which is left out with a warning, or written.
bool append_file(JoinRun& run, const char* input) {
  const ConversionOptions& options = run.options;
  FileIdentity identity;
  char reason[kReasonCapacity];
  if (!open_named_input(input, run.input, identity, reason, sizeof reason)) return false;
  ImageReader reader;
  start_image(reader, run.input, options.from, options.family, options.signal_choice.channel, input);
  reader.state.dialect = options.dialect;
  RecordReport report;
  bool good = true;
  while (good && next_record(reader, run.record, report)) {
    // Interrupted while waiting on a pipe: the image is abandoned, and the
    // interrupt ends the run, with nothing said of the input.
    if (pending_interrupt() != 0) {
      good = false;
      break;
    }
    warn_of_recording_options(input, report, recording_options(options), run.outcome);
    if (report.refusal != Refusal::none) {
      describe_refusal(report, reason, sizeof reason);
      report_problem(input_name(input), reason);
      // A program of a recording that could not be read is left out, with a
      // warning: the others are joined. Anything else ends the join.
      if (report.tape.present) {
        run.outcome.warned();
        continue;
      }
      good = false;
      break;
    }
    const OutputStep step =
        add_to_output(run.records, *report.format, input, report.kept, options.overrides, run.record);
    if (step != OutputStep::done) {
      // A failed write is reported as the image is finished.
      if (step == OutputStep::out_of_memory) report_problem(input_name(input), kOutOfMemory);
      good = false;
      break;
    }
    warn_of_header_kept(input, report, run.outcome);
    warn_of_short_block(input, report, run.record, run.outcome, kShortBlock);
    warn_of_unplaced_turbo(input, options, run.record, run.outcome);
    tell_written(input, options.output, options, run.record);
    ++run.joined;
  }
  end_image(reader);
  close_input(run.input);
  return good;
}

// Joins the inputs of the command line in `run`; returns the exit status.
int join_all(JoinRun& run, int argc, char* argv[]) {
  ConversionOptions& options = run.options;
  const int status = parse_conversion_options(kJoinSyntax, argc, argv, options);
  if (status >= 0) return status;
  if (!options.to->several_records) return usage_error(kJoinTargets);
  if (options.output == nullptr) return usage_error(kJoinNeedsOutput);
  if (options.unread_warned) run.outcome.warned();
  hold_write_failures();
  // The image is open throughout, so interrupts are held for the whole join;
  // while an input is a pipe, its reads look for them as they wait.
  if (!open_conversion_output(options.output, options, nullptr, run.output)) return 1;
  OutputSink sink{&run.output, 0};
  start_conversion_records(run.records, options, sink);
  bool good = true;
  for (int i = 0; good && i < options.file_count; ++i) good = append_file(run, options.files[i]);
  // Every program of the recordings left out: nothing to join.
  if (good && run.joined == 0) good = false;
  good = step_succeeded(finish_output(run.records, good), options.output) && good;
  if (!finish_conversion_output(run.output, good, sink.error, options.output) || !good) {
    run.outcome.failed();
  } else {
    tell_sound(options.output, options, run.records.samples);
  }
  return run.outcome.status;
}

}  // namespace

const CommandSyntax kJoinSyntax = {"join", kJoinOptions, sizeof kJoinOptions / sizeof kJoinOptions[0], kJoinUsage};

int run_join(int argc, char* argv[]) { return run_command(kJoinSyntax.name, join_all, argc, argv); }

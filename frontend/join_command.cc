// mcconv join: one tape image holding every record of every input, in the
// order given. It is made whole or not at all.
#include <cerrno>
#include <cstdio>
#include <cstring>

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
    OptionId::to,   OptionId::output, OptionId::from,    OptionId::force, OptionId::load,
    OptionId::exec, OptionId::attr,   OptionId::name,    OptionId::rate,  OptionId::machine,
    OptionId::fast, OptionId::pulses, OptionId::verbose, OptionId::help,
};

ImageRecord g_record;
ByteSource g_input;
OutputFile g_output;
RecordOutput g_records;

// Appends every record of `input` to the image, counting them in `joined`.
// Returns false when one cannot be read (reported), but for a program of a
// recording, which is left out with a warning, or written.
bool append_file(const char* input, const ConversionOptions& options, Outcome& outcome, int& joined) {
  FileIdentity identity;
  char reason[kReasonCapacity];
  if (!open_named_input(input, g_input, identity, reason, sizeof reason)) return false;
  ImageReader reader;
  start_image(reader, g_input, options.from, options.family);
  reader.state.dialect = options.dialect;
  RecordReport report;
  bool good = true;
  while (good && next_record(reader, g_record, report)) {
    // Interrupted while waiting on a pipe: the image is abandoned, and the
    // interrupt ends the run, with nothing said of the input.
    if (pending_interrupt() != 0) {
      good = false;
      break;
    }
    if (report.refusal != Refusal::none) {
      describe_refusal(report, reason, sizeof reason);
      report_problem(input_name(input), reason);
      // A program of a recording that could not be read is left out, with a
      // warning: the others are joined. Anything else ends the join.
      if (report.tape.present) {
        outcome.warned();
        continue;
      }
      good = false;
      break;
    }
    const OutputStep step = add_to_output(g_records, *report.format, input, report.kept, options.overrides, g_record);
    if (step != OutputStep::done) {
      // A failed write is reported as the image is finished.
      if (step == OutputStep::out_of_memory) report_problem(input_name(input), kOutOfMemory);
      good = false;
      break;
    }
    warn_of_short_block(input, report, g_record, outcome);
    tell_written(input, options.output, options, g_record);
    ++joined;
  }
  end_image(reader);
  close_input(g_input);
  return good;
}

}  // namespace

const CommandSyntax kJoinSyntax = {"join", kJoinOptions, sizeof kJoinOptions / sizeof kJoinOptions[0], kJoinUsage};

int run_join(int argc, char* argv[]) {
  ConversionOptions options;
  const int status = parse_conversion_options(kJoinSyntax, argc, argv, options);
  if (status >= 0) return status;
  if (!options.to->several_records) return usage_error(kJoinTargets);
  if (options.output == nullptr) return usage_error(kJoinNeedsOutput);
  hold_write_failures();
  // The image is open throughout, so interrupts are held for the whole join;
  // while an input is a pipe, its reads look for them as they wait.
  if (!open_conversion_output(options.output, options, nullptr, g_output)) return 1;
  Outcome outcome;
  OutputSink sink{&g_output, 0};
  start_conversion_records(g_records, options, sink);
  bool good = true;
  int joined = 0;  // records
  for (int i = 0; good && i < options.file_count; ++i) good = append_file(options.files[i], options, outcome, joined);
  // Every program of the recordings left out: nothing to join.
  if (good && joined == 0) good = false;
  good = step_succeeded(finish_output(g_records, good), options.output) && good;
  if (!finish_conversion_output(g_output, good, sink.error, options.output) || !good) {
    outcome.failed();
  } else {
    tell_sound(options.output, options, g_records.samples);
  }
  return outcome.status;
}

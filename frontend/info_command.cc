// mcconv info: each record's format, values, name and problems; nothing is
// written to disk but the picture of a recording that --plot asks for.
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
#include "frontend/options.h"
#include "frontend/report.h"
#include "frontend/show_image.h"
#include "frontend/signal_options.h"
#include "frontend/tape_report.h"
#include "platform/input_file.h"
#include "platform/output_file.h"
#include "platform/plain_new.h"

namespace {

const OptionId kInfoOptions[] = {OptionId::json, OptionId::report,  OptionId::plot,    OptionId::force,
                                 OptionId::from, OptionId::machine, OptionId::channel, OptionId::help};

struct InfoOptions {
  bool json = false;
  bool report = false;
  const char* plot = nullptr;  // the SVG to draw the recording into
  bool force = false;          // which may replace an existing file
  const FormatEntry* from = nullptr;
  SignalChoice signal;  // --machine: the family a recording is read as
};

bool take(OptionId id, const char* value, void* context) {
  InfoOptions& options = *static_cast<InfoOptions*>(context);
  if (id == OptionId::json) options.json = true;
  if (id == OptionId::report) options.report = true;
  if (id == OptionId::plot) options.plot = value;
  if (id == OptionId::force) options.force = true;
  if (id == OptionId::machine) return take_machine(value, options.signal);
  if (id == OptionId::channel) return take_channel(value, options.signal);
  if (id == OptionId::from) return take_record_format("info", value, kInfoNoBin, options.from);
  return true;
}

// What info keeps while it runs, from plain_new: the input and the show of
// its records, with the 64 KiB record shown last.
struct InfoRun {
  InfoOptions options;
  Outcome outcome;
  ByteSource input;
  ImageShow show;
};

// Writes the picture to `svg`, as every output is written: an existing
// file is replaced only with --force, and never left half written; never
// the recording itself, which --force would replace.
void draw(const char* svg, bool force, const FileIdentity& input, const RecordingPicture& picture, const char* title,
          Outcome& outcome) {
  if (path_is_file(svg, input)) {
    report_problem(svg, kPlotIsTheInput);
    outcome.failed();
    return;
  }
  OutputFile output;
  if (!open_file_output(svg, force, &input, output)) {
    abandon_output(output);
    outcome.failed();
    return;
  }
  std::FILE* out = output_stream(output);
  int error = out == nullptr ? errno : 0;
  bool written = out != nullptr && write_picture(picture, title, out);
  if (out != nullptr && (std::fclose(out) != 0 || !written)) error = errno, written = false;
  if (!finish_conversion_output(output, written, error, svg)) outcome.failed();
}

// The picture, and the report, need the recording's level traced as it is
// read. Returns false, reported, when there is no memory for it.
bool start_picture(const char* path, RecordingPicture*& picture, Outcome& outcome) {
  picture = plain_new<RecordingPicture>();
  if (picture != nullptr) return true;
  report_problem(input_name(path), std::strerror(ENOMEM));
  outcome.failed();
  return false;
}

void show_file(InfoRun& run, const char* path) {
  const InfoOptions& options = run.options;
  const ShowAs form = options.json ? ShowAs::json : ShowAs::text;
  FileIdentity identity;
  char reason[256];
  if (!open_named_input(path, run.input, identity, reason, sizeof reason)) {
    run.outcome.failed();
    if (options.json) show_unreadable(input_name(path), reason, stdout);
    return;
  }
  RecordingPicture* picture = nullptr;
  const bool traced = options.report || options.plot != nullptr;
  if (traced && !start_picture(path, picture, run.outcome)) {
    close_input(run.input);
    return;
  }
  ImageShow& show = run.show;
  start_showing(show, path, run.input, options.from, chosen_family(options.signal), options.signal.channel);
  show.reader.state.trace = traced ? &picture->trace : nullptr;
  if (traced) start_trace(picture->trace, 0);
  show.report_lines = options.report;
  while (show_next_record(show, HeaderOverrides(), form, stdout, run.outcome)) {
    warn_of_recording_options(path, show.report, {options.signal.channel, options.signal.machine, false}, run.outcome);
    if (traced) add_to_picture(*picture, show.report, show.record);
  }
  end_image(show.reader);
  close_input(run.input);
  if (options.plot != nullptr && picture->trace.us_per_block == 0) {
    // Nothing was decoded, so there is no sound to draw.
    report_problem(input_name(path), kPlotNotRecording);
    run.outcome.failed();
  } else if (options.plot != nullptr) {
    draw(options.plot, options.force, identity, *picture, input_name(path), run.outcome);
  }
  if (traced) plain_delete(picture);
}

// Shows the inputs of the command line in `run`; returns the exit status.
int show_all(InfoRun& run, int argc, char* argv[]) {
  InfoOptions& options = run.options;
  int first_file = argc;
  const int status = scan_options(kInfoSyntax, argc, argv, take, &options, first_file);
  if (status >= 0) return status;
  char** files = argv + first_file;
  int count = argc - first_file;
  take_standard_input_when_no_file(files, count);
  if (count == 0) return usage_error(kNoFiles);
  if (options.plot != nullptr && count > 1) return usage_error(kPlotForOne);
  if (options.force && options.plot == nullptr) return usage_error(kForceForPlot);
  if (options.plot != nullptr && std::strcmp(options.plot, "-") == 0) return usage_error(kPlotToStandardOutput);
  for (int i = 0; i < count; ++i) show_file(run, files[i]);
  return run.outcome.status;
}

}  // namespace

const CommandSyntax kInfoSyntax = {"info", kInfoOptions, sizeof kInfoOptions / sizeof kInfoOptions[0], kInfoUsage};

int run_info(int argc, char* argv[]) { return run_command(kInfoSyntax.name, show_all, argc, argv); }

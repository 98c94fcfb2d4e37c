// mcconv info: each record's format, values, name and problems; nothing is
// written to disk.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/command_run.h"
#include "frontend/commands.h"
#include "frontend/conversion_options.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/named_input.h"
#include "frontend/options.h"
#include "frontend/report.h"
#include "frontend/show_image.h"
#include "frontend/signal_options.h"
#include "frontend/tape_report.h"
#include "platform/plain_new.h"

namespace {

const OptionId kInfoOptions[] = {OptionId::json,    OptionId::report,  OptionId::plot, OptionId::from,
                                 OptionId::machine, OptionId::channel, OptionId::help};

struct InfoOptions {
  bool json = false;
  bool report = false;
  const char* plot = nullptr;  // the SVG to draw the recording into
  const FormatEntry* from = nullptr;
  SignalChoice signal;  // --machine: the family a recording is read as
};

bool take(OptionId id, const char* value, void* context) {
  InfoOptions& options = *static_cast<InfoOptions*>(context);
  if (id == OptionId::json) options.json = true;
  if (id == OptionId::report) options.report = true;
  if (id == OptionId::plot) options.plot = value;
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

// Writes the picture to `svg`: an existing file only where its name says
// it is a picture, so that a slip of the keyboard replaces no program.
void draw(const char* svg, const RecordingPicture& picture, const char* title, Outcome& outcome) {
  const std::size_t length = std::strlen(svg);
  struct stat existing;
  if (stat(svg, &existing) == 0 && (length < 4 || std::strcmp(svg + length - 4, ".svg") != 0)) {
    report_problem(svg, kPlotNotSvg);
    outcome.failed();
    return;
  }
  std::FILE* out = std::fopen(svg, "wb");
  char reason[256];
  if (out == nullptr) {
    std::snprintf(reason, sizeof reason, kCannotCreate, std::strerror(errno));
    report_problem(svg, reason);
    outcome.failed();
    return;
  }
  const bool written = write_picture(picture, title, out);
  if (std::fclose(out) != 0 || !written) {
    std::snprintf(reason, sizeof reason, kCannotWrite, std::strerror(errno));
    report_problem(svg, reason);
    outcome.failed();
  }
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
    if (traced) add_to_picture(*picture, show.report, show.record);
  }
  end_image(show.reader);
  close_input(run.input);
  if (options.plot != nullptr && picture->trace.us_per_block == 0) {
    // Nothing was decoded, so there is no sound to draw.
    report_problem(input_name(path), kPlotNotRecording);
    run.outcome.failed();
  } else if (options.plot != nullptr) {
    draw(options.plot, *picture, input_name(path), run.outcome);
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
  for (int i = 0; i < count; ++i) show_file(run, files[i]);
  return run.outcome.status;
}

}  // namespace

const CommandSyntax kInfoSyntax = {"info", kInfoOptions, sizeof kInfoOptions / sizeof kInfoOptions[0], kInfoUsage};

int run_info(int argc, char* argv[]) { return run_command(kInfoSyntax.name, show_all, argc, argv); }

// mcconv info: each record's format, values, name and problems; nothing is
// written to disk.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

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

namespace {

// The options info accepts, handed to scan_options through kInfoSyntax. A new one needs an entry
// here, a branch in take() and a line in kInfoUsage.
const OptionId kInfoOptions[] = {OptionId::json, OptionId::report,  OptionId::plot,
                                 OptionId::from, OptionId::machine, OptionId::help};

struct InfoOptions {
  bool json = false;
  bool report = false;
  const char* plot = nullptr;  // the SVG to draw the recording into
  const FormatEntry* from = nullptr;
  SignalChoice signal;  // --machine: the family a recording is read as
};

// Called by scan_options with the InfoOptions behind `context`. The two options whose value must
// be parsed hand on the helper's answer; help has no branch and falls through to true. The text of
// --plot is kept as a pointer, so it must outlive the options.
bool take(OptionId id, const char* value, void* context) {
  InfoOptions& options = *static_cast<InfoOptions*>(context);
  if (id == OptionId::json) options.json = true;
  if (id == OptionId::report) options.report = true;
  if (id == OptionId::plot) options.plot = value;
  if (id == OptionId::machine) return take_machine(value, options.signal);
  if (id == OptionId::from) return take_record_format("info", value, kInfoNoBin, options.from);
  return true;
}

// One source for all files: show_file closes it on each path after a successful open, before the
// next file opens it again.
ByteSource g_input;

// Writes the picture to `svg`: an existing file only where its name says
// it is a picture, so that a slip of the keyboard replaces no program.
void draw(const char* svg, const RecordingPicture& picture, const char* title, Outcome& outcome) {
  const std::size_t length = std::strlen(svg);
  struct stat existing;
  // The length is tested first, since for a name under four characters `svg + length - 4` would
  // point before its start. The comparison is case-sensitive: an existing PLOT.SVG is refused,
  // while a name that stat cannot find passes whatever its ending.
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
  // fclose comes first in the condition, so the file is closed even when write_picture failed. Its
  // own result counts too: buffered bytes may reach the disk only here, and a full disk shows up
  // then.
  if (std::fclose(out) != 0 || !written) {
    std::snprintf(reason, sizeof reason, kCannotWrite, std::strerror(errno));
    report_problem(svg, reason);
    outcome.failed();
  }
}

void show_file(const char* path, const InfoOptions& options, Outcome& outcome) {
  const bool json = options.json;
  FileIdentity identity;
  char reason[256];
  if (!open_named_input(path, g_input, identity, reason, sizeof reason)) {
    outcome.failed();
    // With --json the failure also goes to standard output, so a program reading the objects
    // learns of the file that gave none.
    if (json) show_unreadable(input_name(path), reason, stdout);
    return;
  }
  if (!options.report && options.plot == nullptr) {
    show_image(path, g_input, options.from, chosen_family(options.signal), HeaderOverrides(),
               json ? ShowAs::json : ShowAs::text, stdout, outcome);
    close_input(g_input);
    return;
  }
  // The report and the picture: the recording's level traced as it is read.
  auto* picture = static_cast<RecordingPicture*>(std::malloc(sizeof(RecordingPicture)));
  if (picture == nullptr) {
    report_problem(input_name(path), std::strerror(ENOMEM));
    outcome.failed();
    close_input(g_input);
    return;
  }
  // malloc runs no constructors and leaves the bytes undefined, so the count of programs is zeroed
  // here and the trace is set up by start_trace before the first record is read.
  picture->programs = 0;
  ImageShow show;
  start_showing(show, path, g_input, options.from, chosen_family(options.signal));
  show.reader.state.trace = &picture->trace;
  start_trace(picture->trace, 0);
  show.report_lines = options.report;
  while (show_next_record(show, HeaderOverrides(), json ? ShowAs::json : ShowAs::text, stdout, outcome)) {
    add_to_picture(*picture, show.report, shown_record());
  }
  // The reader holds pointers to g_input and to the picture's trace, so it is ended before the
  // input is closed and the picture freed.
  end_image(show.reader);
  close_input(g_input);
  if (options.plot != nullptr) draw(options.plot, *picture, input_name(path), outcome);
  std::free(picture);
}

}  // namespace

const CommandSyntax kInfoSyntax = {"info", kInfoOptions, sizeof kInfoOptions / sizeof kInfoOptions[0], kInfoUsage};

int run_info(int argc, char* argv[]) {
  InfoOptions options;
  int first_file = argc;
  const int status = scan_options(kInfoSyntax, argc, argv, take, &options, first_file);
  // A status of 0 or more is the exit status and ends the run; a negative one means carry on.
  if (status >= 0) return status;
  char** files = argv + first_file;
  int count = argc - first_file;
  take_standard_input_when_no_file(files, count);
  if (count == 0) return usage_error(kNoFiles);
  // Each further file would be drawn over the same SVG.
  if (options.plot != nullptr && count > 1) return usage_error(kPlotForOne);
  Outcome outcome;
  for (int i = 0; i < count; ++i) show_file(files[i], options, outcome);
  return outcome.status;
}

// mcconv join: one tape image holding every record of every input, in the
// order given. It is made whole or not at all.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/interrupts.h"
#include "driver/output_file.h"
#include "frontend/command_line.h"
#include "frontend/commands.h"
#include "frontend/conversion_output.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/refusal_text.h"

namespace {

ImageRecord g_record;
ByteSource g_input;
OutputFile g_output;

constexpr std::size_t kReasonCapacity = kOutputPathCapacity + 128;

// Appends every record of `input` to the image. Returns false when one
// cannot be read (reported) or written (its errno left in `error`).
bool append_file(const char* input, const ConversionOptions& options, Outcome& outcome, int& error) {
  FileIdentity identity;
  char reason[kReasonCapacity];
  if (!open_named_input(input, g_input, identity, reason, sizeof reason)) return false;
  ImageReader reader;
  start_image(reader, g_input, options.from);
  RecordReport report;
  bool good = true;
  while (good && next_record(reader, g_record, report)) {
    if (report.refusal != Refusal::none) {
      describe_refusal(report, reason, sizeof reason);
      report_problem(input, reason);
      good = false;
      break;
    }
    complete_record(*report.format, input, options.overrides, g_record);
    unsigned char header[kLargestHeader];
    const std::size_t length = make_header(*options.to, report, options.overrides, g_record, header);
    if (!write_output(g_output, header, length, g_record.data, static_cast<std::size_t>(g_record.SIZE))) {
      error = errno;  // reported as the image is finished
      good = false;
      break;
    }
    warn_of_short_block(input, report, g_record, outcome);
    tell_written(input, options.output, options, g_record);
  }
  close_input(g_input);
  return good;
}

}  // namespace

int run_join(int argc, char* argv[]) {
  ConversionOptions options;
  const int status = parse_conversion_options("join", argc, argv, options);
  if (status >= 0) return status;
  hold_write_failures();
  // The image is open throughout, so interrupts are held for the whole join:
  // while an input is a pipe, one waits until that input ends.
  if (!open_conversion_output(options.output, options, nullptr, g_output)) return 1;
  Outcome outcome;
  bool good = true;
  int error = 0;
  for (int i = 0; good && i < options.file_count; ++i) good = append_file(options.files[i], options, outcome, error);
  if (!finish_conversion_output(g_output, good, error, options.output) || !good) outcome.failed();
  return outcome.status;
}

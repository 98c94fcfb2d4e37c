// mcconv join: one tape image holding every record of every input, in the
// order given. It is made whole or not at all.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "driver/interrupts.h"
#include "driver/output_file.h"
#include "frontend/command_line.h"
#include "frontend/commands.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/refusal_text.h"

namespace {

ImageRecord g_record;
ByteSource g_input;
OutputFile g_output;

constexpr std::size_t kReasonCapacity = kOutputPathCapacity + 128;

// Appends every record of `input` to the image. Returns false, reported,
// when one cannot be read or written.
bool append_file(const char* input, const ConversionOptions& options, Outcome& outcome) {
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
      std::snprintf(reason, sizeof reason, kCannotWrite, std::strerror(errno));
      report_problem(options.output, reason);
      good = false;
      break;
    }
    const auto size = static_cast<unsigned>(g_record.SIZE);
    if (report.present < size) {
      std::snprintf(reason, sizeof reason, kShortBlock, report.present, size,
                    size - static_cast<unsigned>(report.present));
      report_problem(input, reason);
      outcome.warned();
    }
    if (options.verbose) {
      std::fprintf(stderr, kVerboseLine, input, options.output, format_name(*options.to),
                   static_cast<unsigned>(g_record.ATTR), static_cast<unsigned>(g_record.DTADR),
                   static_cast<unsigned>(g_record.EXADR), size);
    }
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
  char reason[kReasonCapacity];
  OutputFile& output = g_output;
  if (is_standard_stream(options.output)) {
    if (!options.force && standard_output_is_terminal()) {
      report_problem(options.output, kNotToTerminal);
      return 1;
    }
    open_standard_output(output);
  } else {
    // Held for the whole join: the image is open throughout, and while an
    // input is a pipe, an interrupt waits until that input ends.
    hold_interrupts();
    const OutputOpen opened =
        open_output(options.output, options.force ? ExistingOutput::replace : ExistingOutput::refuse, nullptr, output);
    if (opened != OutputOpen::opened) {
      if (opened == OutputOpen::exists) {
        report_problem(options.output, kAlreadyExists);
      } else {
        std::snprintf(reason, sizeof reason, kCannotCreate, std::strerror(errno));
        report_problem(options.output, reason);
      }
      return 1;
    }
  }
  Outcome outcome;
  bool good = true;
  for (int i = 0; good && i < options.file_count; ++i) good = append_file(options.files[i], options, outcome);
  if (!close_output(output) && good) {
    std::snprintf(reason, sizeof reason, kCannotWrite, std::strerror(errno));
    report_problem(options.output, reason);
    good = false;
  }
  if (!good) discard_output(output);
  if (const int signal = pending_interrupt()) {
    discard_output(output);
    end_by_interrupt(signal);
  }
  if (good && !commit_output(output)) {
    std::snprintf(reason, sizeof reason, kCannotWrite, std::strerror(errno));
    report_problem(options.output, reason);
    good = false;
  }
  if (!good) outcome.failed();
  return outcome.status;
}

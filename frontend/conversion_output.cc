// Opening, finishing and telling about the outputs of convert and join.
#include "frontend/conversion_output.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/messages.h"
#include "frontend/named_input.h"
#include "frontend/report.h"
#include "platform/interrupts.h"

namespace {

// The format must have one place for a string, which takes the system's text for the error.
// output_name turns the path into what the user is shown.
void report_error(const char* path, const char* format, int error) {
  char reason[kReasonCapacity];
  std::snprintf(reason, sizeof reason, format, std::strerror(error));
  report_problem(output_name(path), reason);
}

// The hook that finish_conversion_output installs; the path comes back through the context
// pointer.
void report_write_error(const OutputFile&, int error, void* path) {
  report_error(static_cast<const char*>(path), kCannotWrite, error);
}

bool write_to_sink(const unsigned char* header, std::size_t header_length, const unsigned char* data, std::size_t size,
                   void* context) {
  auto* sink = static_cast<OutputSink*>(context);
  if (write_output(*sink->file, header, header_length, data, size)) return true;
  // errno is saved at once, because later calls, such as those that close or remove the file, may
  // change it before the failure is reported.
  sink->error = errno;
  return false;
}

}  // namespace

void start_conversion_records(RecordOutput& records, const ConversionOptions& options, OutputSink& sink) {
  // The address of the sink is handed on as the callback's context, so the sink and its file must
  // stay alive for as long as the records are written.
  start_output(records, *options.to, options.signal, options.rate, write_to_sink, &sink);
}

bool step_succeeded(OutputStep step, const char* path) {
  switch (step) {
    case OutputStep::done: return true;
    // Says nothing here, so that a failed write is not reported twice: finish_conversion_output
    // does it with the saved errno.
    case OutputStep::write_failed: return false;
    case OutputStep::out_of_memory: report_problem(output_name(path), kOutOfMemory); return false;
    case OutputStep::too_long: report_problem(output_name(path), kTooLongForWav); return false;
    case OutputStep::wraps: report_problem(output_name(path), kHexWraps); return false;
  }
  return false;
}

bool open_conversion_output(const char* path, const ConversionOptions& options, const FileIdentity* input,
                            OutputFile& output) {
  if (is_standard_stream(path)) {
    // For standard output --force means "write even to a terminal"; there is no existing file to
    // replace, and the input's identity is not used.
    if (!options.force && standard_output_is_terminal()) {
      report_problem(kStandardOutput, kNotToTerminal);
      return false;
    }
    open_standard_output(output);
    return true;
  }
  return open_file_output(path, options.force, input, output);
}

bool open_file_output(const char* path, bool force, const FileIdentity* input, OutputFile& output) {
  // Held before the file is created, so that an interrupt cannot end the run between making the
  // file and the finish that removes or places it.
  hold_interrupts();
  const ExistingOutput existing = force ? ExistingOutput::replace : ExistingOutput::refuse;
  switch (open_output(path, existing, input, output)) {
    case OutputOpen::opened: return true;
    case OutputOpen::exists:
      // The file in the way may be the input itself, reached perhaps by another path. It is
      // compared by identity, and the message then says so.
      report_problem(path, input != nullptr && path_is_file(path, *input) ? kIsTheInput : kAlreadyExists);
      return false;
    case OutputOpen::failed: {
      // A file replaced is written anew beside it and renamed: a folder
      // that takes no new file refuses it, however writable the file is.
      const int error = errno;
      struct stat there;
      // With --force and a file already there, a refusal for want of permission or on a read-only
      // file system is blamed on the folder. Without --force, or with no such file, the general
      // message is used.
      if ((error == EACCES || error == EROFS || error == EPERM) && force && stat(path, &there) == 0) {
        char reason[kReasonCapacity];
        std::snprintf(reason, sizeof reason, kFolderNotWritable, std::strerror(error));
        report_problem(path, reason);
        return false;
      }
      report_error(path, kCannotCreate, error);
      return false;
    }
  }
  return false;
}

bool finish_conversion_output(OutputFile& output, bool good, int write_error, const char* path) {
  OutputHooks hooks;
  hooks.failed = report_write_error;
  // The cast only fits the path into the hook's plain pointer; report_write_error reads it as
  // const again.
  hooks.context = const_cast<char*>(path);
  return finish_output(output, good, write_error, hooks);
}

void warn_of_short_block(const char* input, const RecordReport& report, const ImageRecord& record, Outcome& outcome,
                         const char* how) {
  const auto size = static_cast<unsigned>(record.SIZE);
  // A block with as many bytes as the header promised, or more, needs no warning. With 200 present
  // of 256, the message gets 200, 256 and the missing 56.
  if (report.present >= size) return;
  char reason[kReasonCapacity];
  std::snprintf(reason, sizeof reason, how, report.present, size, size - static_cast<unsigned>(report.present));
  report_problem(input_name(input), reason);
  outcome.warned();
}

void warn_of_header_kept(const char* input, const RecordReport& report, Outcome& outcome) {
  // No header was seen, or the record was refused; for a refused record a remark on how it was
  // read would be out of place.
  if (report.seen == nullptr || report.refusal != Refusal::none) return;
  char reason[kReasonCapacity];
  std::snprintf(reason, sizeof reason, kHeaderKept, report.seen->header_size, report.seen->article, report.seen->name);
  report_problem(input_name(input), reason);
  outcome.warned();
}

// The machine is passed on only when nothing else uses it. Otherwise it is null, so
// warn_of_recording_options does not call a --machine ignored that chose the sound or the dialect.
RecordingOptions recording_options(const ConversionOptions& options) {
  const bool machine_used = writes_sound(*options.to) || options.dialect != nullptr;
  return {options.signal_choice.channel, machine_used ? nullptr : options.signal_choice.machine, options.salvage};
}

void warn_of_recording_options(const char* input, const RecordReport& report, const RecordingOptions& given,
                               Outcome& outcome) {
  // The records of a recording are carried in another format's (the sound's programs are mzt records).
  if (report.number != 1 || report.format == nullptr || carrier_of(*report.format) != nullptr) return;
  // One row for each of the three options, filled from the front. --channel 2 with --salvage fills
  // two rows and gives two warnings.
  char options[3][32];
  int count = 0;
  if (given.channel != 0) std::snprintf(options[count++], sizeof options[0], "--channel %u", given.channel);
  if (given.machine != nullptr) std::snprintf(options[count++], sizeof options[0], "--machine %s", given.machine->name);
  if (given.salvage) std::snprintf(options[count++], sizeof options[0], "--salvage");
  for (int i = 0; i < count; ++i) {
    char reason[kReasonCapacity];
    std::snprintf(reason, sizeof reason, kOptionNotRecording, options[i], report.format->article);
    report_problem(input_name(input), reason);
    outcome.warned();
  }
}

void warn_of_unplaced_turbo(const char* input, const ConversionOptions& options, const ImageRecord& record,
                            Outcome& outcome) {
  // A null turbo means the chosen signal is not a turbo one, and a target without sound has no
  // loader to place.
  if (options.signal.turbo == nullptr || !writes_sound(*options.to)) return;
  const auto load = static_cast<unsigned>(record.DTADR), size = static_cast<unsigned>(record.SIZE);
  char reason[kReasonCapacity];
  // Our loader starts what it loaded, as the monitor starts a program;
  // a BASIC program's record is the machine's BASIC's to load.
  if (record.ATTR != 0x01) {
    std::snprintf(reason, sizeof reason, kTurboNotCode, static_cast<unsigned>(record.ATTR),
                  static_cast<unsigned>(record.EXADR));
    report_problem(input_name(input), reason);
    outcome.warned();
  }
  if (turbo_loader_places(load, size)) return;
  // Both ranges are printed with their last address included, so 1 is taken from each end: load
  // 1200h with size 100h is shown as ending at 12FFh. The mask keeps an end past FFFFh to four
  // digits.
  std::snprintf(reason, sizeof reason, kTurboNoRoom, kTurboRoomFrom, kTurboRoomEnd - 1, load,
                (load + size - 1) & 0xFFFF);
  report_problem(input_name(input), reason);
  outcome.warned();
}

void tell_sound(const char* output, const ConversionOptions& options, std::uint64_t samples) {
  if (!options.verbose || !writes_sound(*options.to) || samples == 0) return;
  // Rounded to tenths before it is split, so 59.96 seconds becomes 1 minute 0.0 and not 60.0
  // seconds. 3000000 samples at 44100 give 680 tenths: 1 minute 8.0 seconds. The rate must not be
  // 0 here.
  const std::uint64_t tenths = (samples * 10 + options.rate / 2) / options.rate;
  const auto minutes = static_cast<unsigned long long>(tenths / 600);
  const auto secs = static_cast<unsigned>(tenths / 10 % 60), tenth = static_cast<unsigned>(tenths % 10);
  // A pulse file's samples are its units.
  const unsigned unit = options.to->pulse_unit_us;
  if (unit != 0) {
    std::fprintf(stderr, kVerbosePulses, output_name(output), minutes, secs, tenth, unit, options.signal.name);
  } else {
    std::fprintf(stderr, kVerboseSound, output_name(output), minutes, secs, tenth,
                 static_cast<unsigned long long>(samples), options.rate, options.signal.name);
  }
}

// Prints the values of the record it is handed, so a caller that wants header edits shown must
// pass the record with them applied.
void tell_written(const char* input, const char* output, const ConversionOptions& options, const ImageRecord& record) {
  if (!options.verbose) return;
  std::fprintf(stderr, kVerboseLine, input_name(input), output_name(output), format_name(*options.to),
               static_cast<unsigned>(record.ATTR), static_cast<unsigned>(record.DTADR),
               static_cast<unsigned>(record.EXADR), static_cast<unsigned>(record.SIZE));
}

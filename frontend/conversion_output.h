// The steps convert and join share around an output: opening it with
// no-clobber or --force, finishing it so that a failure or an interrupt
// leaves nothing half written, and the lines they print about a record.
#ifndef FRONTEND_CONVERSION_OUTPUT_H_
#define FRONTEND_CONVERSION_OUTPUT_H_

#include <cstddef>
#include <cstdint>

#include "formats/image_record.h"
#include "frontend/conversion_options.h"
#include "frontend/image_reader.h"
#include "frontend/record_output.h"
#include "frontend/report.h"
#include "platform/input_file.h"
#include "platform/output_file.h"

// Room for a line about an output: its path and the words around it.
constexpr std::size_t kReasonCapacity = kOutputPathCapacity + 128;

// Opens `path` ("-": standard output, which takes no binary data on a
// terminal without --force) for `options`. `input` (may be null) is the file
// the data comes from. Returns false, reported, when it cannot be opened.
bool open_conversion_output(const char* path, const ConversionOptions& options, const FileIdentity* input,
                            OutputFile& output);

// Opens the file `path`: an existing one is replaced (atomically) only
// with `force`. Returns false, reported, when it cannot be opened.
bool open_file_output(const char* path, bool force, const FileIdentity* input, OutputFile& output);

// Closes the output and puts it in place when everything went well (`good`);
// otherwise removes what was made, reporting `write_error` (an errno) when it
// is not 0. A held interrupt ends the run here, after the removal. Returns
// true when the output is complete and in place.
bool finish_conversion_output(OutputFile& output, bool good, int write_error, const char* path);

// Where an output's bytes go: the file, with the errno of a write that
// failed.
struct OutputSink {
  OutputFile* file;
  int error;
};

// Starts `records` of options.to, the sound in the options' signal and rate,
// into `sink`.
void start_conversion_records(RecordOutput& records, const ConversionOptions& options, OutputSink& sink);

// True when `step` is done; otherwise false, and what went wrong reported
// against `path` (a failed write is reported as the output is finished).
bool step_succeeded(OutputStep step, const char* path);

// "warning: short data block ..." when the record's block was short;
// `how` says what became of the missing bytes (kShortBlock: written as
// zeros; kListShortBlock: listed as zeros).
void warn_of_short_block(const char* input, const RecordReport& report, const ImageRecord& record, Outcome& outcome,
                         const char* how);

// "warning: its first 128 bytes read as an mzt header ..." when the record
// was read as a raw binary from a file that starts with a header.
void warn_of_header_kept(const char* input, const RecordReport& report, Outcome& outcome);

// The options given that only the reading of a recording uses: the channel
// (from 1; 0: not given), the machine whose family a recording's signal is
// named after (null: not given, or used for something else), --salvage.
struct RecordingOptions {
  unsigned channel = 0;
  const TapeMachine* machine = nullptr;
  bool salvage = false;
};

// Those of convert and join: --machine is the sound's where one is
// written, and a BASIC listing's dialect where one is read.
RecordingOptions recording_options(const ConversionOptions& options);

// "warning: --channel 2 ignored: an mzt file is no recording", and so for
// --machine NAME and --salvage, at the first record of an input that is
// not a recording.
void warn_of_recording_options(const char* input, const RecordReport& report, const RecordingOptions& given,
                               Outcome& outcome);

// "warning: --turbo: the loader puts a program in 1200h-CFFFh, ..." where the
// sound is a turbo signal and `record` (as written) lies outside the room
// our loader has for it.
void warn_of_unplaced_turbo(const char* input, const ConversionOptions& options, const ImageRecord& record,
                            Outcome& outcome);

// With --verbose, "mcconv: INPUT -> OUTPUT: FORMAT ATTR:... SIZE:...".
void tell_written(const char* input, const char* output, const ConversionOptions& options, const ImageRecord& record);

// With -v, after a sound was written: its length, samples, rate and signal.
void tell_sound(const char* output, const ConversionOptions& options, std::uint64_t samples);

#endif  // FRONTEND_CONVERSION_OUTPUT_H_

// Records out, in any target: start, add a record, finish. One interface for
// every target, so that whether it is the sound is asked here alone: a file
// format's records are written as they come; the sound's are gathered, since
// a WAV header gives the recording's length before the first sample, and
// made at the finish, whole or a piece at a time.
#ifndef FRONTEND_RECORD_OUTPUT_H_
#define FRONTEND_RECORD_OUTPUT_H_

#include <cstddef>

#include "formats/format_table.h"
#include "formats/image_record.h"
#include "formats/record_bytes.h"
#include "frontend/header_edits.h"
#include "tape/pulse_file.h"
#include "tape/signal_writer.h"

// The programs of a recording, in memory.
struct ProgramList {
  unsigned char* bytes = nullptr;  // each program's header block and data block, back to back
  std::size_t length = 0, room = 0;
  std::size_t* sizes = nullptr;  // each program's data block
  std::size_t count = 0, size_room = 0;
  TapeProgram* programs = nullptr;  // made as the recording is
};

// Where the bytes go: a header and a data block together, so that a file
// gets them in one write (either may be empty); false when they could not
// be written.
using PartsSink = bool (*)(const unsigned char* header, std::size_t header_length, const unsigned char* data,
                           std::size_t size, void* context);

struct RecordOutput {
  const FormatEntry* target = nullptr;
  const TapeSignal* signal = nullptr;  // of the sound
  unsigned rate = kDefaultSampleRate;
  PartsSink sink = nullptr;
  void* context = nullptr;
  ProgramList programs;
  RecordBytes bytes = {};
  std::uint64_t samples = 0;        // of the sound, once started
  SignalWriter* writer = nullptr;   // while the sound is being made
  PulseFileSink* pulses = nullptr;  // and when it is a pulse file
};

// True when records of `target` are written as the sound, gathered and
// made whole at the finish: the one place that asks.
bool writes_sound(const FormatEntry& target);

// too_long: the sound is too long for a WAV; wraps: a block that runs past
// FFFF, which Intel HEX's addresses cannot follow.
enum class OutputStep : unsigned char { done, write_failed, out_of_memory, too_long, wraps };

// Starts an output of `target` records through `sink`; the sound in
// `signal` at `rate`.
void start_output(RecordOutput& output, const FormatEntry& target, const TapeSignal& signal, unsigned rate,
                  PartsSink sink, void* context);

// Adds `record`, read as `source` from `input` with its header `kept`, as
// `overrides` edit it (the record takes the edited values).
OutputStep add_to_output(RecordOutput& output, const FormatEntry& source, const char* input, const KeptHeader& kept,
                         const HeaderOverrides& overrides, ImageRecord& record);

// Starts making the sound of the records added, for a player that takes
// it a piece at a time (continue_sound): its length is output.samples.
OutputStep start_sound(RecordOutput& output);

// Makes the sound on to at least `until` samples (the first piece begins
// with the WAV header) and hands it to the sink; `whole` once all is made.
OutputStep continue_sound(RecordOutput& output, std::uint64_t until, bool& whole);

// Ends the output: the sound is made now, or what is left of it. Lets go of what was gathered,
// whatever the result (call it also when giving up).
OutputStep finish_output(RecordOutput& output, bool write);

#endif  // FRONTEND_RECORD_OUTPUT_H_

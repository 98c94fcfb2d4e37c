// Writing records as the tape's sound: one program each, on one recording.
// A join's programs are gathered first, since a WAV header gives the
// recording's length before the first sample.
#ifndef FRONTEND_SOUND_OUTPUT_H_
#define FRONTEND_SOUND_OUTPUT_H_

#include <cstddef>

#include "formats/record_bytes.h"
#include "formats/wav_write.h"
#include "platform/output_file.h"

// Writes the sound of `count` programs to `output` at `rate`. Returns false,
// with errno in `error`, when a write failed, or with `error` 0 when the
// recording would not fit in a WAV file.
bool write_sound(OutputFile& output, const TapeProgram* programs, std::size_t count, unsigned rate, int& error);

// The programs of a join, in memory.
struct ProgramList {
  unsigned char* bytes = nullptr;  // each program's header block and data block, back to back
  std::size_t length = 0, room = 0;
  std::size_t* sizes = nullptr;  // each program's data block
  std::size_t count = 0, size_room = 0;
  TapeProgram* programs = nullptr;  // made by settle_programs
};

// Adds a record's mzt bytes (128-byte header) to the list. False when out
// of memory.
bool add_program(ProgramList& list, const RecordBytes& bytes);

// Makes list.programs, pointing at their bytes, once all are added. False
// when out of memory.
bool settle_programs(ProgramList& list);

void free_programs(ProgramList& list);

#endif  // FRONTEND_SOUND_OUTPUT_H_

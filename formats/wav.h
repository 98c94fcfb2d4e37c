// wav: the sound of a cassette, as a recording holds it. Each program on it
// is a record: its header block is an mzt header, its data block the data.
// Written in any signal of the family by the tape layer's writer, read
// back by its decoder from any WAV a recorder makes.
#ifndef FORMATS_WAV_H_
#define FORMATS_WAV_H_

#include "formats/image_record.h"
#include "formats/read_result.h"
#include "formats/reader_state.h"
#include "platform/byte_source.h"

// Accepts the bytes at hand when they start "RIFF....WAVE".
ReadResult wav_recognise(ByteSource& input);

// Reads the next program of the recording into the record, as mzt_read
// reads its header and data blocks. The first call for an input (`state`
// still empty) reads the WAV header. Refuses a program that was not read whole, saying
// why; the recording may go on after it.
ReadResult wav_read_next(ByteSource& input, ImageRecord& record, ReaderState& state);

// Reads the next program of a pulse file of `unit_us` units as
// wav_read_next reads a recording's: its runs, played a sample a unit, are
// the recording.
ReadResult pulse_file_read_next(ByteSource& input, ImageRecord& record, ReaderState& state, unsigned unit_us);

// True when another program follows in the recording (or pulse file): decodes ahead.
bool wav_program_follows(ByteSource& input, ReaderState& state);

#endif  // FORMATS_WAV_H_

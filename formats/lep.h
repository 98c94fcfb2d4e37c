// lep, l16 and l50: the sound of a cassette as a pulse file for SD-card
// players (tape/pulse_file.h has the format). Read as a recording is
// (wav.h), its runs played as the samples; written by the same writer.
#ifndef FORMATS_LEP_H_
#define FORMATS_LEP_H_

#include "formats/image_record.h"
#include "formats/read_result.h"
#include "formats/reader_state.h"
#include "platform/byte_source.h"

// Accepts the bytes at hand when they look like a pulse file of a tape in
// 16 us units (lep and l16) or 50 us units (l50); the file's name, not its
// bytes, tells which, so the table asks these only of names that say.
ReadResult lep_recognise(ByteSource& input);
ReadResult l50_recognise(ByteSource& input);

// Reads the next program, as wav_read_next does.
ReadResult lep_read_next(ByteSource& input, ImageRecord& record, ReaderState& state);
ReadResult l50_read_next(ByteSource& input, ImageRecord& record, ReaderState& state);

#endif  // FORMATS_LEP_H_

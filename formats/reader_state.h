// What a reader keeps from one record of an input to the next, owned by the
// caller, one per input: a recording's format and its decoder (about 3 MB,
// made at its first program), and what the caller asks of the reading.
#ifndef FORMATS_READER_STATE_H_
#define FORMATS_READER_STATE_H_

#include "content/basic_dialects.h"
#include "tape/level_trace.h"
#include "tape/signal_table.h"

struct RecordingReader;  // the sound's, in wav.cc

struct ReaderState {
  RecordingReader* recording = nullptr;
  // The family a recording's signal is named after and its speed counted
  // from; null: told by the pulses (a standard tape played very fast could
  // pass for a B-series one).
  const TapeSignal* family = nullptr;
  // Where given, the recording's level and pulse widths are traced into it.
  LevelTrace* trace = nullptr;
  // The channel of a recording read, from 1; 0: the one that carries the tape.
  unsigned channel = 0;
  // A BASIC listing is tokenised in this dialect.
  const BasicDialect* dialect = nullptr;
};

// Lets go of what the reader made; the state can start another input.
void end_reading(ReaderState& state);

#endif  // FORMATS_READER_STATE_H_

// Records in (each program's header block and data block), the tape's
// sound out, in any signal of the table, as a WAV file: PCM, mono, 8 bits.
// A square wave loses nothing at 8 bits, and the file is half the size of
// a 16-bit one. Every edge falls on the sample nearest its exact time,
// counted from the start of the recording, so the timing never drifts, at
// any rate.
#ifndef TAPE_SIGNAL_WRITER_H_
#define TAPE_SIGNAL_WRITER_H_

#include <cstddef>
#include <cstdint>

#include "tape/signal_table.h"

constexpr unsigned kDefaultSampleRate = 44100;
constexpr unsigned kLowestSampleRate = 8000, kHighestSampleRate = 192000;

// Where the bytes go; false when they could not be written.
using ByteSink = bool (*)(const unsigned char* bytes, std::size_t length, void* context);

// One program of a recording: its 128-byte header block and data block.
struct TapeProgram {
  const unsigned char* header;
  const unsigned char* data;
  std::size_t size;
};

// The samples a recording of these programs in `signal` takes at `rate`,
// the pauses between them and the trailing silence included.
std::uint64_t recording_samples(const TapeSignal& signal, const TapeProgram* programs, std::size_t count,
                                unsigned rate);

// Plain, without initialisers (a writer may be static, and start_recording
// sets it whole): an initialiser would need code run before main.
struct SignalWriter {
  const TapeSignal* signal;
  unsigned high_us[2], pulse_us[2];  // of a 0 and of a 1, from the signal
  unsigned rate;
  std::uint64_t time_us;  // exact time of the next edge
  std::uint64_t sample;   // samples made so far
  ByteSink sink;
  void* context;
  bool failed;
  std::size_t used;
  unsigned char buffer[65536];
};

// Starts a recording of `samples` samples (recording_samples) at `rate`:
// writes the 44-byte WAV header, whose sizes are thus known before the first
// sample, so the file can go to a pipe.
void start_recording(SignalWriter& writer, const TapeSignal& signal, unsigned rate, std::uint64_t samples,
                     ByteSink sink, void* context);

// Writes one program's signal; `first`: no program came before it on this
// recording (later ones follow a pause, where the signal has one).
void write_program(SignalWriter& writer, const TapeProgram& program, bool first);

// Writes the trailing silence and what is left in the buffer. Returns false
// when any write failed.
bool finish_recording(SignalWriter& writer);

enum class Recorded : unsigned char { whole, too_long, write_failed };

// The whole recording of `count` programs in `signal` at `rate`, through
// `writer` to `sink`: its header, each program, the trailing silence.
// Nothing is written when it would not fit in a WAV file (too_long).
Recorded write_recording(SignalWriter& writer, const TapeSignal& signal, const TapeProgram* programs, std::size_t count,
                         unsigned rate, ByteSink sink, void* context);

#endif  // TAPE_SIGNAL_WRITER_H_

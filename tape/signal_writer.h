// Records in (each program's header block and data block), the tape's
// sound out, in any signal of the table, as a WAV file: PCM, mono, 8 bits.
// A square wave loses nothing at 8 bits, and the file is half the size of
// a 16-bit one. Every edge falls on the sample nearest its exact time,
// counted from the start of the recording, so the timing never drifts, at
// any rate. The writer can stop after any pulse or byte and go on later,
// so that a player can have the sound made a few seconds at a time.
#ifndef TAPE_SIGNAL_WRITER_H_
#define TAPE_SIGNAL_WRITER_H_

#include <cstddef>
#include <cstdint>

#include "tape/signal_table.h"

constexpr unsigned kDefaultSampleRate = 44100;
// A turbo signal's 80 us half is 3.5 samples at 44.1 kHz: twice that rate
// keeps each half within a quarter of itself.
constexpr unsigned kTurboSampleRate = 88200;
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

// One stretch of a program's sound: a run of like pulses, bytes with
// their checksum, one pulse of equal halves, or silence.
enum class SoundPartKind : unsigned char { pulses, bytes, even_pulse, silence };

struct SoundPart {
  SoundPartKind kind;
  const PulseWidths* widths;   // pulses and bytes: of their signal
  bool one;                    // pulses: long ones
  unsigned count;              // pulses: how many; even_pulse: each half, silence: its length, in µs
  const unsigned char* bytes;  // bytes: the block, then its checksum
  std::size_t length;
  std::uint16_t checksum;
};

// The most stretches a program takes: two blocks of nine, and two between;
// in a turbo signal, its loader's record before it.
constexpr std::size_t kMostSoundParts = 42;

// Plain, without initialisers (a writer may be static, and start_recording
// sets it whole): an initialiser would need code run before main.
struct SignalWriter {
  const TapeSignal* signal;
  unsigned high_us[2], pulse_us[2];  // of a 0 and of a 1, from the signal
  unsigned char first, second;       // the levels of a pulse's halves, from the signal's polarity
  unsigned rate;
  std::uint64_t samples;  // of the whole recording
  std::uint64_t time_us;  // exact time of the next edge
  std::uint64_t sample;   // samples made so far
  // Where it has got to: program `program` (`count` is the trailing
  // silence, past it the end), its part `part`, the pulse or byte `index`
  // of that part, or the sample a silence ends at.
  const TapeProgram* programs;
  std::size_t count, program;
  SoundPart parts[kMostSoundParts];
  std::size_t part_count, part, index;
  std::uint64_t silence_end;
  unsigned char loader_header[kTapeHeaderSize];  // of a turbo signal's loader, for this program
  ByteSink sink;
  void* context;
  bool failed;
  std::size_t used;
  unsigned char buffer[65536];
};

enum class Recorded : unsigned char { whole, too_long, write_failed };

// Starts a recording of `count` programs in `signal` at `rate` (the
// programs stay where they are until it is finished): puts the 44-byte WAV
// header in the buffer, whose sizes are thus known before the first sample,
// so the file can go to a pipe. too_long, and nothing written, when it
// would not fit in a WAV file.
Recorded start_recording(SignalWriter& writer, const TapeSignal& signal, const TapeProgram* programs, std::size_t count,
                         unsigned rate, ByteSink sink, void* context);

// Makes the recording on until at least `until` samples are made (past it
// by at most a byte's pulses), and hands all it made to the sink. Returns
// true when the recording is whole: its trailing silence and the pad byte
// RIFF asks after an odd number of samples written.
bool write_samples(SignalWriter& writer, std::uint64_t until);

// The whole recording of `count` programs in `signal` at `rate`, through
// `writer` to `sink`: its header, each program, the trailing silence.
// Nothing is written when it would not fit in a WAV file (too_long).
Recorded write_recording(SignalWriter& writer, const TapeSignal& signal, const TapeProgram* programs, std::size_t count,
                         unsigned rate, ByteSink sink, void* context);

#endif  // TAPE_SIGNAL_WRITER_H_

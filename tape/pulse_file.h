// Pulse files for SD-card tape players (.lep and .l16 in units of 16 us,
// .l50 of 50 us): no header, one signed byte for each run of one level,
// its magnitude the run's length in units, its sign the level (negative
// the high half of a pulse, positive the low half; silence is low). A 00h
// adds 127 units to the run before it. They are made from the recording
// the signal writer makes at one sample a unit, whose edges fall on the
// unit nearest their exact time.
#ifndef TAPE_PULSE_FILE_H_
#define TAPE_PULSE_FILE_H_

#include <cstddef>
#include <cstdint>

#include "tape/signal_writer.h"

constexpr unsigned kLepUnitUs = 16, kL50UnitUs = 50;

// The most bytes one run takes: itself and its 00h's, for a run of up to
// a minute of 16 us units.
constexpr std::size_t kMostRunBytes = 4 + 60000000 / 16 / 127;

// Writes a run of `units` (at least 1) at the level `high` at `out`: the
// length modulo 127 (1 to 127), then a 00h for each further 127. Returns
// the bytes written; `out` has room for kMostRunBytes when units are no
// more than a minute's.
std::size_t put_run(bool high, std::uint64_t units, unsigned char* out);

// Plain, without initialisers (start_pulse_file sets it whole).
struct PulseFileSink {
  ByteSink sink;
  void* context;
  std::uint64_t header_left;   // bytes of the WAV header still to pass over
  std::uint64_t samples_left;  // samples still to come (the RIFF pad byte after them is none)
  bool high;
  std::uint64_t run;  // units of the run going on
  bool failed;
  std::size_t used;
  unsigned char buffer[8192 + kMostRunBytes];
};

// The sample rate of a recording made for a pulse file of `unit_us`.
constexpr unsigned pulse_file_rate(unsigned unit_us) { return 1000000 / unit_us; }

// Starts turning a recording of `samples` samples (8-bit WAV bytes, as the
// signal writer hands them) into a pulse file's bytes, for `sink`.
void start_pulse_file(PulseFileSink& file, std::uint64_t samples, ByteSink sink, void* context);

// A ByteSink: the recording's next bytes; `context` is the PulseFileSink.
bool to_pulse_file(const unsigned char* bytes, std::size_t length, void* context);

// Writes the last run and hands all to the sink. False when a write failed.
bool finish_pulse_file(PulseFileSink& file);

#endif  // TAPE_PULSE_FILE_H_

// Faults put into a tape's levels for the tests: a pulse of the other kind,
// the tape cut off. Pulse N is the Nth of the recording (each a rise and a
// fall; silence holds the level low and is no pulse), counted by the layout
// of the signal's table row.
#ifndef TESTS_MACHINES_TAPE_EDITS_H_
#define TESTS_MACHINES_TAPE_EDITS_H_

#include <cstddef>
#include <string>

#include "machines/tape_levels.h"
#include "tape/signal_table.h"

// The pulse that starts the data block's copy `copy` (0 or 1) of the first
// program, a data block of `size` bytes in `signal`.
std::size_t data_start_pulse(const TapeSignal& signal, std::size_t size, int copy);

// Makes pulse `pulse` long (or short) in the signal's widths at the tape's
// rate, moving every later edge by the difference.
void set_pulse(TapeLevels& tape, const TapeSignal& signal, std::size_t pulse, bool long_pulse);

// Whether pulse `pulse` is long (by its period, against the signal's).
bool pulse_is_long(const TapeLevels& tape, const TapeSignal& signal, std::size_t pulse);

// Ends the tape before pulse `pulse`, with a tenth of a second of silence.
void cut_before(TapeLevels& tape, std::size_t pulse);

// Writes the levels as an 8-bit WAV (for MAME).
bool write_levels_wav(const TapeLevels& tape, const std::string& path);

#endif  // TESTS_MACHINES_TAPE_EDITS_H_

// --machine, --fast and --pulses: the signal the sound is written in, and
// the family a recording's signal is named after when it is read.
#ifndef FRONTEND_SIGNAL_OPTIONS_H_
#define FRONTEND_SIGNAL_OPTIONS_H_

#include "tape/signal_table.h"

struct SignalChoice {
  const TapeMachine* machine = nullptr;  // --machine; null: not given
  bool fast = false;
  bool custom = false;  // --pulses given
  PulseWidths pulses = {};
  unsigned turbo = 0;     // --turbo: 2 or 3 times the speed, with our loader; 0: not given
  unsigned channel = 0;   // --channel: the recording's channel read (from 1); 0: the one with the tape
  bool inverted = false;  // --invert: each pulse's low half first
};

// Takes --channel N. False after reporting a number outside 1 to 8.
bool take_channel(const char* text, SignalChoice& choice);

// Takes --machine NAME. False after reporting a name not in the table.
bool take_machine(const char* name, SignalChoice& choice);

// Takes --pulses LONG_HIGH,LONG_LOW,SHORT_HIGH,SHORT_LOW. False after
// reporting widths that are not four numbers within the limits.
bool take_pulses(const char* text, SignalChoice& choice);

// Takes --turbo 2 or 3. False after reporting another value.
bool take_turbo(const char* text, SignalChoice& choice);

// The turbo signal of the choice's machine (the MZ-700 when none was
// given) at its speed; null where our loader does not run at that speed.
const TapeSignal* turbo_signal(const SignalChoice& choice);

// Whether the choice's turbo signal can be written (or none is asked
// for); false after writing why not into `message`, in the command line's
// words (kTurboAlone, kNoTurbo).
bool turbo_choice_fits(const SignalChoice& choice, char* message, std::size_t room);

// The signal the choice writes: the machine's (the standard one when none
// was given), its fast layout, other pulse widths, or its turbo signal. False for a machine
// without a fast layout (kNoFastLayout says so).
bool chosen_signal(const SignalChoice& choice, TapeSignal& signal);

// The sample rate the sound is written at when none is given: a turbo
// signal's short halves need twice the usual rate.
unsigned default_sample_rate(const SignalChoice& choice);

// The family a recording is read as: the machine's signal, or null.
const TapeSignal* chosen_family(const SignalChoice& choice);

#endif  // FRONTEND_SIGNAL_OPTIONS_H_

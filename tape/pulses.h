// Half pulses in (the times between edges), pulses out: two halves make a
// pulse, short or long by its whole length; the tape's speed is followed.
#ifndef TAPE_PULSES_H_
#define TAPE_PULSES_H_

#include <cstddef>

#include "tape/decoder_state.h"

// The pulses of a block's `count` edges at at[0] on, in samples from
// `first` (from the recording's start); at[-1] is room for the edge before.
void halves_from_edges(TapeDecoder& d, float* at, std::size_t count, double first);

// The first half of a pulse is at hand and no second will come: a whole pulse.
void emit_pending_alone(TapeDecoder& d);

#endif  // TAPE_PULSES_H_

// Chunks of pulses and runs of shorts in, programs out: a gap, its tape
// mark, a block and its copy if there is one, for the header and the data.
#ifndef TAPE_PROGRAMS_H_
#define TAPE_PROGRAMS_H_

#include <cstddef>
#include <cstdint>

#include "tape/decoder_state.h"

// A chunk of `length` pulses, between runs of shorts.
void on_chunk(TapeDecoder& d, const unsigned char* pulses, std::size_t length);

// A run of `count` shorts that began at `start_us`.
void on_short_run(TapeDecoder& d, std::uint64_t count, double start_us);

// The recording has ended; `signal_to_the_end`: it ended inside the signal,
// not in the silence after it.
void finish_programs(TapeDecoder& d, bool signal_to_the_end);

#endif  // TAPE_PROGRAMS_H_

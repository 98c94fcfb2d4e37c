// Samples in (one block of them, its zero and its words' extremes), edges
// out: where the signal crossed zero, with hysteresis against noise.
#ifndef TAPE_EDGES_H_
#define TAPE_EDGES_H_

#include <cstddef>
#include <cstdint>

#include "tape/decoder.h"

// Finds the edges in samples[start, end), all of one block, and passes
// them on to the pulses, the block's words' extremes in the buffers'
// word_stats. Samples before `start` may be looked back into, and before
// samples[0], the tail of the earlier ones.
void find_edges(TapeDecoder& d, const std::int16_t* samples, std::size_t start, std::size_t end, std::int32_t zero);

// The level (less the zero) of sample `at` of the recording, if it is
// still at hand (in the block being read or the tail before it); else 0.
std::int32_t level_at(const TapeDecoder& d, double at);

#endif  // TAPE_EDGES_H_

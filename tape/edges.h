// Samples in (a block of them at a time: its zero, its words' extremes,
// hum taken out), edges out: where the signal crossed zero, with
// hysteresis against noise. Where it went past the thresholds, and where
// it crossed zero, follow from the samples alone.
#ifndef TAPE_EDGES_H_
#define TAPE_EDGES_H_

#include <cstddef>
#include <cstdint>

#include "tape/decoder_state.h"

// Starts the edge stage on a recording of `rate` samples a second.
void start_edge_stage(EdgeStage& stage, double rate);

// Finds where the signal went past the thresholds in samples[start, end),
// one block (kSampleBlock samples, fewer at the end of the recording).
// Samples before `start` may be looked back into, and before samples[0],
// the stage's tail.
void mark_block(EdgeStage& stage, const SampleKernels& kernels, const std::int16_t* samples, std::size_t start,
                std::size_t end, BlockMasks& out);

// The tail becomes the last kTail samples read: the old tail's, then the
// `count` at `samples` (once hum is filtered out, keep_filtered_tail
// keeps it instead).
void keep_tail(EdgeStage& stage, const std::int16_t* samples, std::size_t count);

// Once hum is filtered out, the tail becomes the last samples of `block`
// as filtered. Called once the block has been used: until then its edges
// look back into the samples before it.
void keep_filtered_tail(EdgeStage& stage, const BlockMasks& block);

// Places every edge of the block, marked: where it crossed zero, in
// samples from the block's start, into at[0] on (room for as many edges as
// the block has samples, and at[-1] for the decoder's use); the block keeps
// where they are, and where each word's begin. Returns how many.
std::size_t place_edges(const SampleKernels& kernels, EdgePlaces& places, BlockMasks& block, float* at);

// Passes the block's edges, placed, on to the pulses; in a second copy
// being skipped, counts them instead. Its samples, its tail and its edges
// must stay where they are until the call returns; the room before its
// edges is written.
void use_edges(TapeDecoder& d, const BlockMasks& block);

#endif  // TAPE_EDGES_H_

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

// Passes the edges of the block just marked (d.edges.block) on to the
// pulses: where each crossed zero, placed between two samples; in a second
// copy being skipped, counts them from the masks instead. Its samples and
// its tail must stay where they are until the call returns.
void use_block(TapeDecoder& d);

#endif  // TAPE_EDGES_H_

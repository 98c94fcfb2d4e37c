// Samples in, programs out: the decoder of the tape signal. Its whole
// state (decoder_state.h) is one object its caller owns. A recording of a cassette, as worn,
// noisy, fast, slow or filtered as real ones are, goes through the stages
// in data order, a file each, each calling only the next: edges
// (edges.cc), pulses and the speed (pulses.cc), runs of shorts, tape marks
// and the calibration (runs.cc), programs (programs.cc), and a copy's bytes
// and a block from its copies (blocks.cc). Pulses are told apart by their timing alone, calibrated
// from the gaps, so the level, a DC offset, the polarity and which signal
// of the family it is do not matter. Where a block is on tape twice, the
// first copy whose checksum matches is taken; where both are damaged in
// different places, the block is rebuilt from the intact parts of each.
#ifndef TAPE_DECODER_H_
#define TAPE_DECODER_H_

#include <cstddef>
#include <cstdint>

#include "tape/decoder_state.h"

// Starts decoding samples taken `rate` times a second, with `kernels`.
void start_decoding(TapeDecoder& decoder, double rate, const SampleKernels& kernels);

// Starts afresh at `rate` from the next sample fed, as start_decoding
// does, where the recording's programs so far were found at another rate.
// Whether it found a program stays: after one (our loader, say), a data
// block with no header is the end of a program whose header was lost, not
// of one the recording began in.
void restart_decoding(TapeDecoder& decoder, double rate);

// Where the decoder met pulses too fast for its rate (a gap's shorts of
// about 3 samples or fewer, or a tone whose halves its samples cannot tell apart),
// the tone's start, in microseconds from the decoder's start; negative
// where it met none. Said once: feed_samples stops where it is found, and
// goes on at this rate after this call.
double take_too_fast_tone(TapeDecoder& decoder);

// Where the signal came back after the first silence since the last
// block read (the first edge after it), in microseconds from the
// decoder's start; negative where none came.
double sound_back_us(const TapeDecoder& decoder);

// How far the decoder has read, in microseconds from its start.
double decoded_us(const TapeDecoder& decoder);

// True where the decoder is inside a program: past its tape mark, or its
// header read.
bool inside_program(const TapeDecoder& decoder);

// Feeds samples, 16-bit, the recording's next ones, in pieces of any
// length. Each piece's samples are taken in blocks of 1,024 (their mean is
// the zero, their peak sets the thresholds); an edge may have crossed zero
// in an earlier piece. Returns how many were used: all of them, or fewer
// when a program (good or not) is ready or the pulses are too fast for the
// rate (take_too_fast_tone).
std::size_t feed_samples(TapeDecoder& decoder, const std::int16_t* samples, std::size_t count);

// The input has ended: finishes what is pending.
void finish_decoding(TapeDecoder& decoder);

// The next program found, or null when none is ready yet.
const DecodedProgram* ready_program(const TapeDecoder& decoder);

// Lets the program ready_program() gave go.
void drop_program(TapeDecoder& decoder);

#endif  // TAPE_DECODER_H_

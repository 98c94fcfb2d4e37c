// Reading the tape signal back from samples: a recording of a cassette, as
// worn, noisy, fast, slow or filtered as real ones are. Pulses are told
// apart by their timing alone, calibrated from the gaps, so the level, a DC
// offset and the polarity do not matter. Each block is on tape twice: the
// first copy whose checksum matches is taken; where both are damaged in
// different places, the block is rebuilt from the intact parts of each.
#ifndef FORMATS_TAPE_DECODE_H_
#define FORMATS_TAPE_DECODE_H_

#include <cstddef>
#include <cstdint>

#include "formats/tape_signal.h"

enum class CopyUsed : unsigned char { first, second, rebuilt };

enum class TapeProblem : unsigned char {
  none,
  no_signal,       // no program anywhere in the recording
  cut_short,       // the recording ends inside a program
  header_damaged,  // header checksum wrong in both copies
  data_damaged,    // data checksum wrong in both copies
  no_data_block,   // a header, then the next program or the end
};

// Plain, without initialisers: the decoder's programs are static, zeroed
// before the program starts, and set whole when found.
struct DecodedProgram {
  TapeProblem problem;
  std::uint64_t at_us;  // where its long gap starts
  CopyUsed header_copy, data_copy;
  std::size_t size;  // data bytes, as the header declares
  unsigned char header[kTapeHeaderSize];
  unsigned char data[65536];
};

// The whole state of a decoder: about 2 MB, so there is one, kept static.
struct TapeDecoder;

// Starts decoding samples taken `rate` times a second.
void start_decoding(double rate);

// Feeds samples, 16-bit, the recording's next ones. Each call's samples are
// taken in blocks of 1,024 (their mean is the zero, their peak sets the
// thresholds), so calls of a multiple of that, and whatever is left at the
// end, read best; an edge may have crossed zero in an earlier call. Returns how many were used: all of them, or fewer
// when a program (good or not) is ready.
std::size_t feed_samples(const std::int16_t* samples, std::size_t count);

// The input has ended: finishes what is pending.
void finish_decoding();

// The next program found, or null when none is ready yet.
const DecodedProgram* ready_program();

// Lets the program ready_program() gave go.
void drop_program();

// True once any tape signal (a gap and a tape mark) was seen.
bool signal_seen();

#endif  // FORMATS_TAPE_DECODE_H_

// What the decoder makes of a program on tape: its blocks' bytes, where it
// was, how it was read, and what was wrong with it.
#ifndef TAPE_DECODED_PROGRAM_H_
#define TAPE_DECODED_PROGRAM_H_

#include <cstddef>
#include <cstdint>

#include "tape/byte_range.h"
#include "tape/signal_table.h"

// Which copy of a block was used: the first whose checksum matched, or
// one rebuilt from the intact parts of both.
enum class BlockRead : unsigned char { first_copy, second_copy, rebuilt };

enum class TapeProblem : unsigned char {
  none,
  no_signal,       // no program anywhere in the recording
  cut_short,       // the recording ends inside a program
  header_damaged,  // header checksum wrong in every copy
  data_damaged,    // data checksum wrong in every copy
  no_data_block,   // a header, then the next program or the end
  only_end,        // a data block, and no program before it: the recording began inside one
  headerless,      // a data block after a program, without a header of its own (a loader's next block)
};

struct DecodedProgram {
  TapeProblem problem;
  std::uint64_t at_us;   // where its long gap starts
  std::uint64_t end_us;  // where it was ready: its last block's end, or where it was given up
  // The data block's first copy (or its only one), where it was read.
  std::uint64_t data_from_us, data_to_us;
  bool inverted;  // its header's tape mark came low half first
  BlockRead header_copy, data_copy;
  double short_pulse_us;  // a short pulse's length in its long gap, as calibrated there
  PulseWidths widths;     // the halves' widths measured in its header's lead-in; all 0 where not
  bool header_once;       // the header block came without a copy
  bool block_once;        // the last block read (the one refused, where one was) came without a copy
  bool copies_differ;     // and its two copies read whole with the right checksum, and differ
  std::size_t size;       // data bytes, as the header declares
  // data_damaged: `data` holds the block's best bytes (each from a copy that
  // read it, else the likelier), and these ranges of it are doubtful.
  bool salvaged;
  // only_end, headerless: `data` holds the block's `size` bytes, the size
  // its copies' length gives; checksum_right says whether they are sure.
  bool checksum_right;
  std::size_t doubtful_count;
  ByteRange doubtful[kDoubtfulRanges];
  unsigned char header[kTapeHeaderSize];
  unsigned char data[kLargestBlock];
};

#endif  // TAPE_DECODED_PROGRAM_H_

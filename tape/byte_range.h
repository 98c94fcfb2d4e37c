// Ranges of bytes in a block: where a damaged block's bytes are doubtful.
#ifndef TAPE_BYTE_RANGE_H_
#define TAPE_BYTE_RANGE_H_

#include <cstddef>
#include <cstdint>

struct ByteRange {
  std::uint32_t start, end;  // offsets in the data block, end not included
};

// A damaged data block's doubtful bytes are said as at most this many
// ranges; beyond, the last covers the rest.
constexpr std::size_t kDoubtfulRanges = 16;

#endif  // TAPE_BYTE_RANGE_H_

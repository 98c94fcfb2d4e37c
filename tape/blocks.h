// A copy's pulses in, its bytes out (each unknown where it did not frame);
// the two copies of a block in, the block out.
#ifndef TAPE_BLOCKS_H_
#define TAPE_BLOCKS_H_

#include <cstddef>

#include "tape/decoder_state.h"

// Reads `count` bytes of one copy from its pulses into `bytes`, setting
// `known` where a byte framed. `lead`: the copy may start with one long
// before its first byte; that long is passed over where the bytes frame
// after it.
void read_copy(const unsigned char* pulses, std::size_t length, bool lead, std::size_t count, unsigned char* bytes,
               bool* known);

// True when every one of `count` bytes is known.
bool whole(const bool* known, std::size_t count);

// True when the two bytes after `size` bytes are their checksum.
bool checksum_matches(const unsigned char* bytes, std::size_t size);

// The block of `size` bytes from the two copies' pulses, into the decoder's
// block buffer. Returns false when no copy, nor both together, give a
// matching checksum; `used` says which gave it.
// Reads a block's first copy (`length` pulses, a long before its bytes
// where the signal has one) into b.bytes[0] and b.known[0]: true when it
// is whole and its checksum matches.
bool read_first_copy(TapeDecoder& d, const unsigned char* pulses, std::size_t length, std::size_t size);

bool read_block(TapeDecoder& d, const unsigned char* first, std::size_t first_length, const unsigned char* copy,
                std::size_t copy_length, std::size_t size, BlockRead& used);

// After read_block failed for a block of `size` bytes: its best bytes into
// `data`, and the ranges of them that are doubtful into `program`. A byte
// is sure where the copies that read it agree; where they disagree, the
// one not beside its copy's damage is taken, doubtful; where neither read
// it, it is 0, doubtful. Where every byte is sure and the checksum is still
// wrong, which byte is wrong cannot be told: the whole block is doubtful.
void salvage_block(TapeDecoder& d, std::size_t size, DecodedProgram& program);

// The same for a block sent once and begun before the recording: its first
// pulses are where the recording began, perhaps inside a byte, and the
// reading from there may frame in a wrong step for a while (8 bytes of
// many 1 bits pass for bytes). Its end frames right: the bytes are read
// from there back, as far as they frame; the rest, from the reading from
// the start, are doubtful.
void salvage_from_the_end(TapeDecoder& d, std::size_t size, DecodedProgram& program);

#endif  // TAPE_BLOCKS_H_

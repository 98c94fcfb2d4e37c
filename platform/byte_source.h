// A forward-only source of bytes: a file descriptor read through a small
// buffer, or a block already in memory. The readers of every format take
// their input through it, so the same code reads files, pipes and memory
// (the fuzzers, the web page) without stdio.
#ifndef PLATFORM_BYTE_SOURCE_H_
#define PLATFORM_BYTE_SOURCE_H_

#include <cstddef>
#include <cstdint>

// Large enough for the longest header (mzt, 128 bytes) and the look-ahead
// that recognises a format; small, so that a data block is read straight
// into its destination instead of being copied through here.
constexpr std::size_t kSourceBufferSize = 256;

struct ByteSource {
  const unsigned char* next = nullptr;  // first byte not yet taken
  const unsigned char* end = nullptr;   // end of the bytes at hand
  int descriptor = -1;                  // -1: memory only, nothing to refill from
  bool at_end = false;                  // no more bytes will arrive
  // A regular file ends where a read comes back short, so no extra read is
  // needed to see its end; and its size tells what is left without reading.
  bool regular = false;
  std::uint64_t file_size = 0;  // regular files only
  std::uint64_t taken = 0;      // bytes handed out so far
  int error = 0;                // errno of a failed read, 0 if none
  // A regular file ended before the size it had when it was opened: it was
  // cut short (or replaced) while it was read.
  bool changed = false;
  unsigned char buffer[kSourceBufferSize] = {};
};

// Starts `source` on `length` bytes at `bytes`, which must outlive it.
void source_from_memory(ByteSource& source, const void* bytes, std::size_t length);

// Starts `source` on an open descriptor. `regular` and `size` come from the
// caller's fstat (false and 0 for pipes and terminals).
void source_from_descriptor(ByteSource& source, int descriptor, bool regular, std::uint64_t size);

// Makes at least `count` bytes (at most kSourceBufferSize) available at
// source.next, reading as needed. Returns how many are available: fewer than
// `count` only at the end of the input.
std::size_t source_ensure(ByteSource& source, std::size_t count);

// Passes over `count` bytes that source_ensure made available.
void source_advance(ByteSource& source, std::size_t count);

// Returns the next byte and passes over it, or -1 at the end of the input.
int source_get(ByteSource& source);

// Copies up to `count` bytes to `destination`: what is at hand first, the
// rest read directly into `destination`. Returns how many arrived.
std::size_t source_read(ByteSource& source, void* destination, std::size_t count);

// Counts the bytes left, passing over them: from the size for a regular
// file, by reading otherwise.
std::uint64_t source_count_rest(ByteSource& source);

#endif  // PLATFORM_BYTE_SOURCE_H_

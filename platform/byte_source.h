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

struct MapAhead;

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
  // The window of a file read mapped (source_map_rest), let go of by
  // close_input.
  void* mapping = nullptr;
  std::size_t mapping_length = 0;
  std::size_t next_window = 0;  // the length of the next window mapped
  MapAhead* ahead = nullptr;    // where workers map the next windows (source_map_ahead)
  std::uint64_t asked_end = 0;  // the end of the last window they were asked for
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

// Reads the rest of a regular file through a window mapped into memory, so
// that a reader of many megabytes takes the bytes where they are
// (source_view) instead of having each copied; every other call reads on
// as before. False, the source as it was, for a pipe or where the system
// cannot map it.
bool source_map_rest(ByteSource& source);

// For a source read mapped: from now on worker threads map the next
// windows while the last is read, and let go of the old ones; close_input
// stops them. False, the source as it was, where no thread can be started.
bool source_map_ahead(ByteSource& source);

// Lets go of the window at hand, and stops the workers that map ahead.
// close_input calls it.
void source_unmap(ByteSource& source);

// True when the bytes are read where they are: a source in memory, or a
// file read through a mapped window.
inline bool source_in_memory(const ByteSource& source) { return source.descriptor < 0 || source.mapping != nullptr; }

// Passes over whole units of `unit` bytes, up to `count` bytes, and points
// `bytes` at them where they are, without copying. Returns how many bytes:
// 0 at the end (a last unit cut short is left). For sources in memory.
std::size_t source_view(ByteSource& source, const unsigned char*& bytes, std::size_t count, std::size_t unit);

// Counts the bytes left, passing over them: from the size for a regular
// file, by reading otherwise.
std::uint64_t source_count_rest(ByteSource& source);

#endif  // PLATFORM_BYTE_SOURCE_H_

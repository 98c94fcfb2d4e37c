// The few calls on the operating system that reading needs, so the code
// above them is the same on POSIX systems, Windows and in WebAssembly.
#ifndef PLATFORM_PLATFORM_IO_H_
#define PLATFORM_PLATFORM_IO_H_

#include <cstddef>
#include <cstdint>

// Reads up to `size` bytes. Returns the count, 0 at the end, or -1 with
// errno set; an interrupted read is retried.
long platform_read(int descriptor, void* buffer, std::size_t size);

// Waits until a pipe or a terminal has something to read, or has ended.
// Returns false, at once, when an interrupt held back arrives meanwhile: a
// run that holds interrupts (an output file is open) must not wait on its
// input through a Ctrl-C.
bool platform_wait_for_input(int descriptor);

// Maps `length` bytes of a file from `offset` (a multiple of the page
// size) for reading, read in order. Null where it cannot.
void* platform_map(int descriptor, std::uint64_t offset, std::size_t length);

// Lets go of what platform_map or platform_map_view mapped.
void platform_unmap(void* mapping, std::size_t length);

// Maps all `length` bytes of a file for reading without mapping its pages:
// platform_fill maps those of a part, platform_empty lets go of them. The
// view itself stays as it is, so that threads fill and empty parts of it
// side by side (mapping and unmapping windows, each waits for the others).
// Null where the system cannot fill a part in one call.
void* platform_map_view(int descriptor, std::uint64_t length);
// `at` a multiple of the page size from the view's start. A part that
// cannot be filled is left to be mapped a page at a time as it is read.
void platform_fill(void* at, std::size_t length);
void platform_empty(void* at, std::size_t length);

#endif  // PLATFORM_PLATFORM_IO_H_

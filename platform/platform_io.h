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

#endif  // PLATFORM_PLATFORM_IO_H_

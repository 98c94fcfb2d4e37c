// The record our turbo loader is saved as, before each program of a turbo
// recording: an ordinary program the monitor loads and runs.
#ifndef TAPE_TURBO_RECORD_H_
#define TAPE_TURBO_RECORD_H_

#include "tape/signal_table.h"

// Writes the 128-byte header of the loader `body` for the program whose
// header is `program`: attribute 01, the program's own name, loaded at and
// started from 1200h.
void turbo_loader_header(const unsigned char* program, const LoaderBody& body, unsigned char* header);

// The turbo signal of the table whose loader's body is the program of
// `data`, `size` bytes (a reader leaves it out, and names the program
// after it by it); null where it is none of ours.
const TapeSignal* turbo_loader_signal(const unsigned char* data, std::size_t size);

#endif  // TAPE_TURBO_RECORD_H_

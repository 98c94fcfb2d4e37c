// The decoder's samples in pieces. From a long file read mapped, a worker
// thread makes the next pieces (their frames read, the channel picked out,
// the means taken) while the decoder reads the last: the wider a sample
// format, the more of its cost goes on beside the decoder's. Elsewhere each
// piece is made when it is asked for. The pieces are the same either way.
#ifndef TAPE_SAMPLE_PIPE_H_
#define TAPE_SAMPLE_PIPE_H_

#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"
#include "platform/worker.h"
#include "tape/samples.h"

// Samples in a piece: pieces stay in the cache.
constexpr std::size_t kPipePieceSamples = 16384;
// Pieces made ahead, at most, and the one the decoder reads.
constexpr std::size_t kPipePieces = 8;

struct SamplePipe {
  SampleReader* reader = nullptr;
  ByteSource* input = nullptr;
  Worker* worker = nullptr;  // null: each piece is read when asked for
  // The rest is shared with the worker, under its lock.
  std::uint64_t made = 0;      // pieces made
  std::uint64_t handed = 0;    // of them, handed to the decoder
  std::uint64_t released = 0;  // and given back: their room may be used again
  bool ended = false;          // the last piece is made
  bool held = false;           // the worker must leave the input alone
  bool busy = false;           // it is making a piece: the input is in use
  bool stop = false;           // the worker is to return
  std::size_t length[kPipePieces] = {};
  std::int16_t pieces[kPipePieces][kPipePieceSamples];
};

// Starts making pieces from a reader that start_samples started, on a worker
// thread where the input is read mapped. `reader` and `input` must outlive
// the pipe, until end_sample_pipe.
void start_sample_pipe(SamplePipe& pipe, SampleReader& reader, ByteSource& input);

// Points `samples` at the next piece and returns its length, fewer than
// kPipePieceSamples only at the end of the data. The piece stays there
// until the next call; the one before is given back. Lets the worker go on
// after hold_sample_pipe.
std::size_t next_piece(SamplePipe& pipe, const std::int16_t*& samples);

// Waits until the worker leaves the input alone, and keeps it so until the
// next call of next_piece: meanwhile the caller may look at the input (its
// error, what it has taken) and close it.
void hold_sample_pipe(SamplePipe& pipe);

// Stops the worker and waits for it.
void end_sample_pipe(SamplePipe& pipe);

#endif  // TAPE_SAMPLE_PIPE_H_

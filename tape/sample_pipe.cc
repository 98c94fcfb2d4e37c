// The decoder's samples in pieces, made ahead on a worker thread.
#include "tape/sample_pipe.h"

namespace {

// The worker: makes pieces while there is room for them and the input is
// its to read, until the last piece or until it is stopped.
// `pipe.worker` is not read here: it is set as the worker starts.
void make_pieces(Worker* worker, void* argument) {
  SamplePipe& pipe = *static_cast<SamplePipe*>(argument);
  lock_worker(worker);
  while (!pipe.ended) {
    while (!pipe.stop && (pipe.held || pipe.made >= pipe.released + kPipePieces)) wait_worker(worker);
    if (pipe.stop) break;
    pipe.busy = true;
    const std::size_t slot = static_cast<std::size_t>(pipe.made % kPipePieces);
    unlock_worker(worker);
    const std::size_t got = read_samples(*pipe.reader, *pipe.input, pipe.pieces[slot], kPipePieceSamples);
    lock_worker(worker);
    pipe.length[slot] = got;
    pipe.busy = false;
    ++pipe.made;
    pipe.ended = got < kPipePieceSamples;
    wake_worker(worker);
  }
  unlock_worker(worker);
}

}  // namespace

void start_sample_pipe(SamplePipe& pipe, SampleReader& reader, ByteSource& input) {
  pipe.reader = &reader;
  pipe.input = &input;
  pipe.made = pipe.handed = pipe.released = 0;
  pipe.ended = pipe.held = pipe.busy = pipe.stop = false;
  // Where the samples come through the system's reads, or from memory
  // already, a second thread has too little to do beside the decoder.
  pipe.worker = input.mapping != nullptr ? start_worker(make_pieces, &pipe) : nullptr;
}

std::size_t next_piece(SamplePipe& pipe, const std::int16_t*& samples) {
  if (pipe.worker == nullptr) {
    samples = pipe.pieces[0];
    return read_samples(*pipe.reader, *pipe.input, pipe.pieces[0], kPipePieceSamples);
  }
  lock_worker(pipe.worker);
  pipe.released = pipe.handed;
  // A worker with no room sleeps until half the pieces are free: one
  // wake-up (a system call) for several pieces, not one for each.
  const bool room = pipe.made + kPipePieces / 2 <= pipe.released + kPipePieces;
  if (pipe.held || room) wake_worker(pipe.worker);
  pipe.held = false;
  while (pipe.made == pipe.handed && !pipe.ended) wait_worker(pipe.worker);
  std::size_t length = 0;
  samples = pipe.pieces[0];
  if (pipe.made > pipe.handed) {
    const std::size_t slot = static_cast<std::size_t>(pipe.handed % kPipePieces);
    samples = pipe.pieces[slot];
    length = pipe.length[slot];
    ++pipe.handed;
  }
  unlock_worker(pipe.worker);
  return length;
}

void hold_sample_pipe(SamplePipe& pipe) {
  if (pipe.worker == nullptr) return;
  lock_worker(pipe.worker);
  pipe.held = true;
  while (pipe.busy) wait_worker(pipe.worker);
  unlock_worker(pipe.worker);
}

void end_sample_pipe(SamplePipe& pipe) {
  if (pipe.worker == nullptr) return;
  lock_worker(pipe.worker);
  pipe.stop = true;
  wake_worker(pipe.worker);
  unlock_worker(pipe.worker);
  join_worker(pipe.worker);
  pipe.worker = nullptr;
}

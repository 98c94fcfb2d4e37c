// A recording's samples in pieces, read and marked ahead on two worker
// threads.
#include "tape/sample_pipe.h"

#include <cstring>

#include "tape/edges.h"

namespace {

// Marks a piece's blocks, the last block, cut short, gathered as the
// decoder gathers one.
void mark_piece(SamplePipe& pipe, SamplePiece& piece) {
  EdgeStage& stage = pipe.stage;
  const std::size_t whole = piece.length / kSampleBlock * kSampleBlock;
  std::size_t blocks = 0;
  for (std::size_t i = 0; i < whole; i += kSampleBlock) {
    mark_block(stage, *pipe.kernels, piece.samples, i, i + kSampleBlock, piece.masks[blocks++]);
  }
  keep_tail(stage, piece.samples, whole);
  if (piece.length > whole) {
    std::int16_t* const block = stage.window + kTail;
    std::memcpy(block, piece.samples + whole, (piece.length - whole) * sizeof *block);
    mark_block(stage, *pipe.kernels, block, 0, piece.length - whole, piece.masks[blocks++]);
  }
  piece.blocks = blocks;
}

void read_piece(SamplePipe& pipe, SamplePiece& piece) {
  piece.length = read_samples(*pipe.reader, *pipe.input, piece.samples, kPipePieceSamples);
}

// The sampler: reads pieces while there is room for them and the input is
// its to read, until the last piece or until it is stopped.
void sample_pieces(void* argument) {
  SamplePipe& pipe = *static_cast<SamplePipe*>(argument);
  Handover* const handover = pipe.handover;
  lock_handover(handover);
  while (!pipe.sampled_all) {
    while (!pipe.stop && (pipe.held || pipe.sampled >= pipe.released + kPipePieces)) {
      wait_for_wake(handover, kSampler);
    }
    if (pipe.stop) break;
    pipe.sampling = true;
    SamplePiece& piece = pipe.pieces[pipe.sampled % kPipePieces];
    unlock_handover(handover);
    read_piece(pipe, piece);
    lock_handover(handover);
    pipe.sampling = false;
    ++pipe.sampled;
    pipe.sampled_all = piece.length < kPipePieceSamples;
    // A wake-up costs a system call only where the party waits.
    wake_party(handover, kMarker);
    if (pipe.held) wake_party(handover, kDecoderParty);
  }
  unlock_handover(handover);
}

// The marker: marks each piece read, in turn.
void mark_pieces(void* argument) {
  SamplePipe& pipe = *static_cast<SamplePipe*>(argument);
  Handover* const handover = pipe.handover;
  lock_handover(handover);
  while (!pipe.marked_all) {
    while (!pipe.stop && pipe.marked == pipe.sampled) wait_for_wake(handover, kMarker);
    if (pipe.stop) break;
    SamplePiece& piece = pipe.pieces[pipe.marked % kPipePieces];
    unlock_handover(handover);
    mark_piece(pipe, piece);
    lock_handover(handover);
    ++pipe.marked;
    pipe.marked_all = piece.length < kPipePieceSamples;
    wake_party(handover, kDecoderParty);
  }
  unlock_handover(handover);
}

void stop_workers(SamplePipe& pipe) {
  lock_handover(pipe.handover);
  pipe.stop = true;
  wake_party(pipe.handover, kSampler);
  wake_party(pipe.handover, kMarker);
  unlock_handover(pipe.handover);
  if (pipe.sampler != nullptr) join_worker(pipe.sampler);
  if (pipe.marker != nullptr) join_worker(pipe.marker);
  free_handover(pipe.handover);
  pipe.handover = nullptr;
  pipe.sampler = pipe.marker = nullptr;
}

}  // namespace

void start_sample_pipe(SamplePipe& pipe, SampleReader& reader, ByteSource& input, const SampleKernels& kernels) {
  pipe.reader = &reader;
  pipe.input = &input;
  pipe.kernels = &kernels;
  start_edge_stage(pipe.stage, decoder_rate(reader));
  // A piece stays until the one after it has been used.
  pipe.stage.blocks_stay = true;
  pipe.sampled = pipe.marked = pipe.handed = pipe.released = 0;
  pipe.sampled_all = pipe.marked_all = pipe.held = pipe.sampling = pipe.stop = false;
  // Where the samples come through the system's reads, or from memory
  // already, the threads have too little to do beside the decoder.
  pipe.handover = input.mapping != nullptr ? make_handover(3) : nullptr;
  if (pipe.handover == nullptr) return;
  // The marker first: until the sampler starts, it has nothing to do,
  // and if the sampler cannot start, nothing has been read.
  pipe.marker = start_worker(mark_pieces, &pipe);
  // The sampler's file mapped ahead of it, on a thread of its own too.
  if (pipe.marker != nullptr) source_map_ahead(input);
  pipe.sampler = pipe.marker != nullptr ? start_worker(sample_pieces, &pipe) : nullptr;
  if (pipe.sampler != nullptr) return;
  stop_workers(pipe);
  pipe.stop = false;
}

SamplePiece& next_piece(SamplePipe& pipe) {
  SamplePiece& piece = pipe.pieces[pipe.handed % kPipePieces];
  if (pipe.handover == nullptr) {
    if (pipe.marked_all) {
      piece.length = piece.blocks = 0;
    } else {
      read_piece(pipe, piece);
      mark_piece(pipe, piece);
      pipe.marked_all = piece.length < kPipePieceSamples;
    }
    ++pipe.handed;
    return piece;
  }
  Handover* const handover = pipe.handover;
  lock_handover(handover);
  // The pieces before the last one handed are done with.
  pipe.released = pipe.handed > 0 ? pipe.handed - 1 : 0;
  // A sampler with no room sleeps until half the pieces are free.
  const bool room = pipe.sampled + kPipePieces / 2 <= pipe.released + kPipePieces;
  if (pipe.held || room) wake_party(handover, kSampler);
  pipe.held = false;
  while (pipe.marked == pipe.handed && !pipe.marked_all) wait_for_wake(handover, kDecoderParty);
  if (pipe.marked > pipe.handed) {
    ++pipe.handed;
  } else {
    piece.length = piece.blocks = 0;  // after the end: its room is free, the workers done
  }
  unlock_handover(handover);
  return piece;
}

void hold_sample_pipe(SamplePipe& pipe) {
  if (pipe.handover == nullptr) return;
  lock_handover(pipe.handover);
  pipe.held = true;
  while (pipe.sampling) wait_for_wake(pipe.handover, kDecoderParty);
  unlock_handover(pipe.handover);
}

void end_sample_pipe(SamplePipe& pipe) {
  if (pipe.handover != nullptr) stop_workers(pipe);
}

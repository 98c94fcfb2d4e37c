// A recording's samples in pieces, read, marked and placed ahead on three
// worker threads.
#include "tape/sample_pipe.h"

#include <cstring>

#include "tape/edges.h"

namespace {

void read_piece(SamplePipe& pipe, SamplePiece& piece) {
  piece.length = read_samples(*pipe.reader, *pipe.input, piece.samples, kPipePieceSamples);
}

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

// Places the edges of a piece's blocks, one block's after another's, with
// room before each.
void place_piece(SamplePipe& pipe, SamplePiece& piece) {
  std::size_t used = 0;
  for (std::size_t b = 0; b < piece.blocks; ++b) {
    used += 1 + place_edges(*pipe.kernels, pipe.places, piece.masks[b], piece.edge_at + used + 1);
  }
}

// Each stage's work on a piece, in the order of PipeParty.
void (*const kStageWork[kPipeStages])(SamplePipe&, SamplePiece&) = {read_piece, mark_piece, place_piece};

// The sampler: reads pieces while there is room for them and the input is
// its to read, until the last piece or until it is stopped.
void sample_pieces(SamplePipe& pipe) {
  Handover* const handover = pipe.handover;
  while (!pipe.made_all[kSampler]) {
    while (!pipe.stop && (pipe.held || pipe.made[kSampler] >= pipe.released + kPipePieces)) {
      wait_for_wake(handover, kSampler);
    }
    if (pipe.stop) break;
    pipe.sampling = true;
    SamplePiece& piece = pipe.pieces[pipe.made[kSampler] % kPipePieces];
    unlock_handover(handover);
    read_piece(pipe, piece);
    lock_handover(handover);
    pipe.sampling = false;
    ++pipe.made[kSampler];
    pipe.made_all[kSampler] = piece.length < kPipePieceSamples;
    // A wake-up costs a system call only where the party waits.
    wake_party(handover, kMarker);
    if (pipe.held) wake_party(handover, kDecoderParty);
  }
}

// A later stage: works on each piece the stage before it is done with, in
// turn, and passes it on.
void follow_pieces(SamplePipe& pipe, int party) {
  Handover* const handover = pipe.handover;
  while (!pipe.made_all[party]) {
    while (!pipe.stop && pipe.made[party] == pipe.made[party - 1]) wait_for_wake(handover, party);
    if (pipe.stop) break;
    SamplePiece& piece = pipe.pieces[pipe.made[party] % kPipePieces];
    unlock_handover(handover);
    kStageWork[party](pipe, piece);
    lock_handover(handover);
    ++pipe.made[party];
    pipe.made_all[party] = piece.length < kPipePieceSamples;
    wake_party(handover, party + 1);
  }
}

void run_stage(void* argument) {
  const PipeStage& stage = *static_cast<PipeStage*>(argument);
  SamplePipe& pipe = *stage.pipe;
  lock_handover(pipe.handover);
  if (stage.party == kSampler) {
    sample_pieces(pipe);
  } else {
    follow_pieces(pipe, stage.party);
  }
  unlock_handover(pipe.handover);
}

void stop_workers(SamplePipe& pipe) {
  lock_handover(pipe.handover);
  pipe.stop = true;
  for (int party = 0; party < kPipeStages; ++party) wake_party(pipe.handover, party);
  unlock_handover(pipe.handover);
  for (PipeStage& stage : pipe.stages) {
    if (stage.worker != nullptr) join_worker(stage.worker);
    stage.worker = nullptr;
  }
  free_handover(pipe.handover);
  pipe.handover = nullptr;
}

}  // namespace

void start_sample_pipe(SamplePipe& pipe, SampleReader& reader, ByteSource& input, const SampleKernels& kernels) {
  pipe.reader = &reader;
  pipe.input = &input;
  pipe.kernels = &kernels;
  start_edge_stage(pipe.stage, decoder_rate(reader));
  // A piece stays until the one after it has been used.
  pipe.stage.blocks_stay = true;
  for (int party = 0; party < kPipeStages; ++party) {
    pipe.made[party] = 0;
    pipe.made_all[party] = false;
    pipe.stages[party] = PipeStage{&pipe, party, nullptr};
  }
  pipe.handed = pipe.released = 0;
  pipe.held = pipe.sampling = pipe.stop = false;
  // Where the samples come through the system's reads, or from memory
  // already, the threads have too little to do beside the decoder.
  pipe.handover = input.mapping != nullptr ? make_handover(kPipeStages + 1) : nullptr;
  if (pipe.handover == nullptr) return;
  // The last stage first: until the one before it starts, it has nothing
  // to do, and if the sampler cannot start, nothing has been read.
  bool started = true;
  for (int party = kPipeStages - 1; party >= 0 && started; --party) {
    // The sampler's file mapped ahead of it, on threads of its own too.
    if (party == kSampler) source_map_ahead(input);
    pipe.stages[party].worker = start_worker(run_stage, &pipe.stages[party]);
    started = pipe.stages[party].worker != nullptr;
  }
  if (started) return;
  stop_workers(pipe);
  pipe.stop = false;
}

SamplePiece& next_piece(SamplePipe& pipe) {
  SamplePiece& piece = pipe.pieces[pipe.handed % kPipePieces];
  constexpr int kLast = kPipeStages - 1;
  if (pipe.handover == nullptr) {
    if (pipe.made_all[kLast]) {
      piece.length = piece.blocks = 0;
    } else {
      for (auto work : kStageWork) work(pipe, piece);
      pipe.made_all[kLast] = piece.length < kPipePieceSamples;
    }
    ++pipe.handed;
    return piece;
  }
  Handover* const handover = pipe.handover;
  lock_handover(handover);
  // The pieces before the last one handed are done with.
  pipe.released = pipe.handed > 0 ? pipe.handed - 1 : 0;
  // A sampler with no room sleeps until half the pieces are free.
  const bool room = pipe.made[kSampler] + kPipePieces / 2 <= pipe.released + kPipePieces;
  if (pipe.held || room) wake_party(handover, kSampler);
  pipe.held = false;
  while (pipe.made[kLast] == pipe.handed && !pipe.made_all[kLast]) wait_for_wake(handover, kDecoderParty);
  if (pipe.made[kLast] > pipe.handed) {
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

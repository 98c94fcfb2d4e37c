// A recording's samples in pieces, read, marked and placed ahead on worker
// threads.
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

// Places the edges of a lane's part of a piece's blocks, one block's after
// another's, with room before each.
void place_piece(SamplePipe& pipe, SamplePiece& piece, int lane) {
  const std::size_t first = static_cast<std::size_t>(lane) * kLaneBlocks;
  const std::size_t end = first + kLaneBlocks < piece.blocks ? first + kLaneBlocks : piece.blocks;
  float* const room = piece.edge_at + static_cast<std::size_t>(lane) * kLaneRoom;
  std::size_t used = 0;
  for (std::size_t b = first; b < end; ++b) {
    used += 1 + place_edges(*pipe.kernels, pipe.places[lane], piece.masks[b], room + used + 1);
  }
}

// Each stage's part of a piece's making.
void work_on(SamplePipe& pipe, SamplePiece& piece, int party) {
  if (party == kSampler) {
    read_piece(pipe, piece);
  } else if (party == kMarker) {
    mark_piece(pipe, piece);
  } else if (party < kConverter) {
    place_piece(pipe, piece, party - kPlacer);
  }
}

// The sampler hands the converter its share of a stretch of frames, and
// waits for it after doing the rest. Once stopped, the converter may be
// gone: the sampler does it all.
bool start_share(void* context, const unsigned char* at, std::size_t groups, std::int16_t* to) {
  SamplePipe& pipe = *static_cast<SamplePipe*>(context);
  lock_handover(pipe.handover);
  const bool taken = !pipe.stop;
  if (taken) {
    pipe.share_at = at;
    pipe.share_to = to;
    pipe.share_groups = groups;
    set_flag(pipe.share_out, 1);
    wake_party(pipe.handover, kConverter);
  }
  unlock_handover(pipe.handover);
  return taken;
}
void finish_share(void* context) {
  SamplePipe& pipe = *static_cast<SamplePipe*>(context);
  look_out_for(pipe.share_out, 0);
  lock_handover(pipe.handover);
  while (pipe.share_groups > 0) wait_for_wake(pipe.handover, kSampler);
  unlock_handover(pipe.handover);
}

// The converter: each share it is handed, until it is stopped (a share
// handed is done even then: the sampler waits for it).
void convert_shares(PipeWorker& me) {
  SamplePipe& pipe = *me.pipe;
  Handover* const handover = pipe.handover;
  for (;;) {
    if (pipe.share_groups == 0 && !pipe.stop) {
      unlock_handover(handover);
      look_out_for(pipe.share_out, 1);
      lock_handover(handover);
    }
    while (pipe.share_groups == 0 && !pipe.stop) wait_for_wake(handover, kConverter);
    if (pipe.share_groups == 0) break;
    const unsigned char* const at = pipe.share_at;
    std::int16_t* const to = pipe.share_to;
    const std::size_t groups = pipe.share_groups;
    unlock_handover(handover);
    samples_of_groups(*pipe.reader, pipe.converter_scratch, at, groups, to);
    lock_handover(handover);
    pipe.share_groups = 0;
    set_flag(pipe.share_out, 0);
    wake_party(handover, kSampler);
  }
}

// Pieces whose edges every placer has placed, and whether that is all.
std::uint64_t pieces_placed(const SamplePipe& pipe) {
  std::uint64_t placed = pipe.workers[kPlacer].done;
  for (int lane = 1; lane < kPlaceLanes; ++lane) {
    if (pipe.workers[kPlacer + lane].done < placed) placed = pipe.workers[kPlacer + lane].done;
  }
  return placed;
}
bool all_placed(const SamplePipe& pipe) {
  for (int lane = 0; lane < kPlaceLanes; ++lane) {
    if (!pipe.workers[kPlacer + lane].finished) return false;
  }
  return true;
}

// The sampler: reads pieces while there is room for them and the input is
// its to read, until the last piece or until it is stopped.
void sample_pieces(PipeWorker& me) {
  SamplePipe& pipe = *me.pipe;
  Handover* const handover = pipe.handover;
  while (!me.finished) {
    while (!pipe.stop && (pipe.held || me.done >= pipe.released + kPipePieces)) wait_for_wake(handover, kSampler);
    if (pipe.stop) break;
    pipe.sampling = true;
    SamplePiece& piece = pipe.pieces[me.done % kPipePieces];
    unlock_handover(handover);
    read_piece(pipe, piece);
    lock_handover(handover);
    pipe.sampling = false;
    ++me.done;
    me.finished = piece.length < kPipePieceSamples;
    // A wake-up costs a system call only where the party waits.
    wake_party(handover, kMarker);
    if (pipe.held) wake_party(handover, kDecoderParty);
  }
}

// The marker, then each placer: works on each piece the stage before it
// is done with, in turn, and passes it on.
void follow_pieces(PipeWorker& me) {
  SamplePipe& pipe = *me.pipe;
  Handover* const handover = pipe.handover;
  const PipeWorker& before = pipe.workers[me.party == kMarker ? kSampler : kMarker];
  while (!me.finished) {
    while (!pipe.stop && me.done == before.done) wait_for_wake(handover, me.party);
    if (pipe.stop) break;
    SamplePiece& piece = pipe.pieces[me.done % kPipePieces];
    unlock_handover(handover);
    work_on(pipe, piece, me.party);
    lock_handover(handover);
    ++me.done;
    me.finished = piece.length < kPipePieceSamples;
    if (me.party == kMarker) {
      for (int lane = 0; lane < kPlaceLanes; ++lane) wake_party(handover, kPlacer + lane);
    } else {
      wake_party(handover, kDecoderParty);
    }
  }
}

void run_worker(void* argument) {
  PipeWorker& me = *static_cast<PipeWorker*>(argument);
  lock_handover(me.pipe->handover);
  if (me.party == kSampler) {
    sample_pieces(me);
  } else if (me.party == kConverter) {
    convert_shares(me);
  } else {
    follow_pieces(me);
  }
  unlock_handover(me.pipe->handover);
}

void stop_workers(SamplePipe& pipe) {
  lock_handover(pipe.handover);
  pipe.stop = true;
  for (int party = 0; party < kPipeWorkers; ++party) wake_party(pipe.handover, party);
  unlock_handover(pipe.handover);
  for (PipeWorker& worker : pipe.workers) {
    if (worker.worker != nullptr) join_worker(worker.worker);
    worker.worker = nullptr;
  }
  free_handover(pipe.handover);
  pipe.handover = nullptr;
  pipe.reader->split = nullptr;
}

}  // namespace

void start_sample_pipe(SamplePipe& pipe, SampleReader& reader, ByteSource& input, const SampleKernels& kernels) {
  pipe.reader = &reader;
  pipe.input = &input;
  pipe.kernels = &kernels;
  start_edge_stage(pipe.stage, decoder_rate(reader));
  // A piece stays until the one after it has been used.
  pipe.stage.blocks_stay = true;
  for (int party = 0; party < kPipeWorkers; ++party) pipe.workers[party] = PipeWorker{&pipe, party, nullptr, 0, false};
  pipe.handed = pipe.released = 0;
  pipe.held = pipe.sampling = pipe.stop = false;
  pipe.share_groups = 0;
  pipe.share_out = 0;
  // Where the samples come through the system's reads, or from memory
  // already, the threads have too little to do beside the decoder.
  pipe.handover = input.mapping != nullptr ? make_handover(kPipeWorkers + 1) : nullptr;
  if (pipe.handover == nullptr) return;
  // The last stage first: until the one before it starts, it has nothing
  // to do, and if the sampler cannot start, nothing has been read.
  bool started = true;
  for (int party = kPipeWorkers - 1; party >= 0 && started; --party) {
    // The sampler's file mapped ahead of it, on threads of its own too, and
    // its frames shared with the converter, started before it.
    if (party == kSampler) {
      source_map_ahead(input);
      pipe.split = SampleSplit{start_share, finish_share, &pipe};
      reader.split = &pipe.split;
    }
    pipe.workers[party].worker = start_worker(run_worker, &pipe.workers[party]);
    started = pipe.workers[party].worker != nullptr;
  }
  if (started) return;
  stop_workers(pipe);
  pipe.stop = false;
}

SamplePiece& next_piece(SamplePipe& pipe) {
  SamplePiece& piece = pipe.pieces[pipe.handed % kPipePieces];
  if (pipe.handover == nullptr) {
    if (all_placed(pipe)) {
      piece.length = piece.blocks = 0;
    } else {
      for (PipeWorker& worker : pipe.workers) {
        work_on(pipe, piece, worker.party);
        worker.finished = piece.length < kPipePieceSamples;
      }
    }
    ++pipe.handed;
    return piece;
  }
  Handover* const handover = pipe.handover;
  lock_handover(handover);
  // The pieces before the last one handed are done with.
  pipe.released = pipe.handed > 0 ? pipe.handed - 1 : 0;
  // A sampler with no room sleeps until half the pieces are free.
  const bool room = pipe.workers[kSampler].done + kPipePieces / 2 <= pipe.released + kPipePieces;
  if (pipe.held || room) wake_party(handover, kSampler);
  pipe.held = false;
  while (pieces_placed(pipe) == pipe.handed && !all_placed(pipe)) wait_for_wake(handover, kDecoderParty);
  if (pieces_placed(pipe) > pipe.handed) {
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

// A recording's samples in pieces, each with its blocks' thresholds
// passed and edges placed (BlockMasks). From a long file read mapped,
// worker threads make the next pieces, each a piece ahead of the next: one
// reads the samples (the frames read, the channel picked out, the means
// taken), with a second that takes half of each long stretch of frames;
// one marks them, and two place their edges (all that follows from the
// samples alone), while the decoder uses the last ones' edges. Elsewhere
// each piece is made when it is asked for. The pieces are the same either
// way.
#ifndef TAPE_SAMPLE_PIPE_H_
#define TAPE_SAMPLE_PIPE_H_

#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"
#include "platform/worker.h"
#include "tape/decoder.h"
#include "tape/samples.h"

// Samples in a piece: whole blocks.
constexpr std::size_t kPieceBlocks = 32;
constexpr std::size_t kPipePieceSamples = kPieceBlocks * kSampleBlock;
// Pieces made ahead, the one whose blocks the decoder uses and the one
// before it (a block's look back may go into it).
constexpr std::size_t kPipePieces = 8;
// Placing the edges takes longest: two workers share it, each placing its
// part of every piece's blocks.
constexpr int kPlaceLanes = 2;
constexpr std::size_t kLaneBlocks = kPieceBlocks / kPlaceLanes;
// A lane's edges: at most one a sample, each block's after a place for the
// decoder's use.
constexpr std::size_t kLaneRoom = kLaneBlocks * (kSampleBlock + 1);

struct SamplePiece {
  std::size_t length = 0;  // samples: fewer than kPipePieceSamples only at the end
  std::size_t blocks = 0;  // of them, the last one cut short at the end
  std::int16_t samples[kPipePieceSamples];
  BlockMasks masks[kPieceBlocks];
  float edge_at[kPlaceLanes * kLaneRoom];
};

// The pipe's parties: the workers that read the samples, mark them and
// place their edges (kPlacer + lane for each lane), each a stage of a
// piece's making; the one that takes its share of the sampler's frames;
// and the decoder.
enum PipeParty : int {
  kSampler = 0,
  kMarker = 1,
  kPlacer = 2,
  kConverter = kPlacer + kPlaceLanes,
  kDecoderParty = kConverter + 1
};
constexpr int kPipeWorkers = kDecoderParty;

struct SamplePipe;
struct PipeWorker {
  SamplePipe* pipe = nullptr;
  int party = kSampler;
  Worker* worker = nullptr;
  std::uint64_t done = 0;  // pieces it has done its work on, under the handover's lock
  bool finished = false;   // the last of them too
};

struct SamplePipe {
  SampleReader* reader = nullptr;
  ByteSource* input = nullptr;
  const SampleKernels* kernels = nullptr;
  // Null: each piece is made when asked for.
  Handover* handover = nullptr;
  PipeWorker workers[kPipeWorkers];
  EdgeStage stage;                 // the marker's
  EdgePlaces places[kPlaceLanes];  // each placer's
  SampleSplit split;               // the sampler's frames shared with the converter
  SampleScratch converter_scratch;
  // The rest is shared, under the handover's lock.
  std::uint64_t handed = 0;    // pieces handed to the decoder
  std::uint64_t released = 0;  // and given back: their room may be used again
  bool held = false;           // the sampler must leave the input alone
  bool sampling = false;       // it is reading: the input is in use
  bool stop = false;           // the workers are to return
  // The converter's share: the frames, none once it is done.
  const unsigned char* share_at = nullptr;
  std::size_t share_groups = 0;
  std::int16_t* share_to = nullptr;
  // Outside the lock too (set_flag), 1 while a share is handed and not yet
  // done: the sampler and the converter look out for it before they sleep.
  unsigned share_out = 0;
  SamplePiece pieces[kPipePieces];
};

// Starts making pieces from a reader that start_samples started, their
// blocks marked and placed as the decoder would, on worker threads where
// the input is read mapped. `reader` and `input` must outlive the pipe, until
// end_sample_pipe.
void start_sample_pipe(SamplePipe& pipe, SampleReader& reader, ByteSource& input, const SampleKernels& kernels);

// The next piece, which stays as it is until the next call but one (the
// decoder may look back into it); the one before it is given back. Lets
// the sampler go on after hold_sample_pipe.
SamplePiece& next_piece(SamplePipe& pipe);

// Waits until the sampler leaves the input alone, and keeps it so until the
// next call of next_piece: meanwhile the caller may look at the input (its
// error, what it has taken) and close it.
void hold_sample_pipe(SamplePipe& pipe);

// Stops the workers and waits for them.
void end_sample_pipe(SamplePipe& pipe);

#endif  // TAPE_SAMPLE_PIPE_H_

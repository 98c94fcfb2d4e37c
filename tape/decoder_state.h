// The decoder's state, each stage's a struct of its own, and the few
// signals that run back from a later stage to an earlier one. The stages
// (edges.h to programs.h) work on it; decoder.h is the decoder's use.
#ifndef TAPE_DECODER_STATE_H_
#define TAPE_DECODER_STATE_H_

#include <cstddef>
#include <cstdint>

#include "tape/decoded_program.h"
#include "tape/hum.h"
#include "tape/level_trace.h"
#include "tape/sample_kernels.h"

// kBad: a pulse of no length a tape has (a glitch); kGone: no edge for far
// longer than a pulse (silence, a dropout), where any number of pulses may
// have been lost.
enum Pulse : unsigned char { kShort = 0, kLong = 1, kBad = 2, kGone = 3 };

// A pulse kept in a buffer of bytes.
inline unsigned char kind(unsigned char pulse) { return pulse; }

// The largest block and its checksum, with the long before and after.
constexpr std::size_t kChunkCapacity = 1 + 9 * (kLargestBlock + 2) + 1 + 64;
constexpr std::size_t kProgramQueue = 2;

// Edges are found block by block: each block's mean is its zero (a DC
// offset and slow drift go; hum, once found, is filtered out), and the
// search for the next edge is a look at bit masks of 64 samples, a word.
// Each word's hysteresis follows the level there: a deck's level control
// pumping, a dropout's dip, the level coming back.
constexpr std::size_t kSampleBlock = 1024;
constexpr std::size_t kBlockWords = kSampleBlock / kMaskWidth;
constexpr std::size_t kTail = kSampleBlock;  // samples kept from one call to the next

// What the edge stage found in a block of samples: where in each word the
// signal went past the thresholds, then where between two samples each edge
// crossed zero. All of it follows from the samples alone; the decoder's
// state says which edges it needs.
struct BlockMasks {
  std::uint64_t first = 0;  // the block's first sample, from the recording's start
  std::size_t count = 0;    // its samples: kSampleBlock, fewer at the end
  std::int32_t zero = 0;
  std::int32_t loudest = 0, quietest = 0;  // of its words' peaks, for a trace
  // The samples it is in, samples[start] its first (hum filtered out, once
  // found), those before it that may be looked back into, and the tail
  // before samples[0], ending at tail_end.
  const std::int16_t* samples = nullptr;
  std::size_t start = 0;
  const std::int16_t* tail_end = nullptr;
  std::size_t tail_length = 0;
  // Each word's samples that fall or rise through the thresholds (its
  // edges), and those above zero.
  std::uint64_t edges[kBlockWords] = {}, positive[kBlockWords] = {};
  std::int16_t without_hum[kSampleBlock];
};

// Room to place one block's edges in.
struct EdgePlaces {
  std::int32_t crossing_after[kSampleBlock];                           // the sample before the crossing
  std::int32_t value_before[kSampleBlock], value_after[kSampleBlock];  // there and at the next, less the zero
  std::size_t odd_edge[kSampleBlock];  // edges whose crossing is found otherwise, and where
  float odd_edge_at[kSampleBlock];
};

// The edge stage's state: all of it follows from the samples alone.
struct EdgeStage {
  std::int32_t last_word_peak = 0;  // of the block before, from its zero
  HumFilter hum;
  int level = 0;  // +1 high, -1 low, 0 not yet known
  // The last samples before those being read, for the crossings just
  // before a block's first sample (at the end of the window's first half),
  // and the samples of a block not yet whole (in its second half).
  std::size_t tail_length = 0, staged = 0;
  std::uint64_t sample = 0;
  // A block's words: their sums, lowest and highest samples.
  BlockStats word_stats[kBlockWords];
  // The tail, then a block being gathered from pieces of the recording.
  std::int16_t window[kTail + kSampleBlock];
};

// Passes a block's edges on as half pulses, or counts those of a second
// copy being skipped.
struct EdgeFinder {
  double us_per_sample = 1e6 / 44100;
  const BlockMasks* block_now = nullptr;  // the block being read, for a look back at a pulse's level
  double last_edge = -1;
  std::uint64_t sample = 0;            // the first of the block being read
  std::uint64_t skip_quiet_words = 0;  // of a copy being skipped, in a row, without a long half
  // Where the edges of the block being read crossed zero, in samples from
  // its start, after room for the last one before it.
  float edge_at[kSampleBlock + 1];
};

// The edge stage: the samples marked block by block, the block being
// read, its edges placed, and the finder that passes them on.
struct Edges {
  EdgeStage marking;
  BlockMasks block;
  EdgePlaces places;
  EdgeFinder finder;
};

// A half pulse's widths as measured in a lead-in, in samples: a long's
// high and low halves, a short's.
struct LeadInWidths {
  double long_high = 0, long_low = 0, short_high = 0, short_low = 0;
  bool known = false;
};

// The widths of a signal the reader does not assume are learnt from a lead-in:
// after a gap, the tape mark's longs, then its shorts. The first halves of
// the longs are held back until they show what a long is, then sorted by it.
enum class Learning : unsigned char { idle, longs, shorts };
constexpr std::size_t kLearntHalves = 33;  // a long's first half, then 16 longs

struct LeadInLearner {
  Learning phase = Learning::idle;
  std::size_t held = 0;
  double halves[kLearntHalves] = {}, starts[kLearntHalves] = {};
  bool high[kLearntHalves] = {};
  double last = 0;            // the half before, in the shorts
  unsigned short_halves = 0;  // of the shorts, measured
  double sums[2] = {0, 0};    // of their low and high halves
};

// Times here are in samples: a short pulse's length is calibrated from
// the recording, and every threshold is a multiple of it.
struct HalfSorter {
  double short_pulse = 0;
  // A long pulse in short ones: 1.9 in the standard signal (2 in the B
  // series', well within the margins around it), until a lead-in says
  // otherwise.
  double long_in_shorts =
      static_cast<double>(long_pulse_us(kStandardSignal.pulses)) / short_pulse_us(kStandardSignal.pulses);
  LeadInLearner learner;
  LeadInWidths lead_in;     // the last lead-in's, once one was measured
  bool one_by_one = false;  // the block's halves go one by one: a lead-in is being learnt
  bool pending = false;     // the first half of a pulse is at hand
  Pulse pending_class = kShort;
  double pending_length = 0, pending_start = 0;
  // Halves paired into wholes of about one length, in a row, for a speed
  // far from the one assumed (another signal of the family, a tape far off
  // speed), whose gap would not be read as shorts.
  double last_half = 0, run_first = 0, run_pair = 0;  // the run's first whole, and their sum
  unsigned run_pairs = 0;
  // Where the pulses have been steady since (runs whole one after another,
  // or plain pulses): a tape that starts slowly has its gap there, before
  // the speed was found.
  bool run_done = false;
  double tone_since = 0, run_start = 0;
  double tone_pulse = 0;   // the last run's mean, once whole
  double sound_back = -1;  // where the signal came back after the first silence since the last block
  // Of the shorts of a run since its last calibration, those well shorter
  // than a short (and their sum) and those well longer: see runs.cc.
  unsigned quick_shorts = 0, slow_shorts = 0;
  double quick_sum = 0;
  // Pulses too fast for the decoder's rate: blocks in a row dense with
  // halves of a sample or so, and where they began; then where the tone
  // began, once found (see pulses.cc), and whether the caller was told.
  unsigned dense_blocks = 0;
  double dense_since = 0;
  double too_fast_since = -1;
  bool too_fast_told = false;
  // Which of a block's pulses are plainly short or long, 64 to a word.
  std::uint64_t plain_short[kSampleBlock / 64], plain_long[kSampleBlock / 64];
};

// Pulses go into the chunk as they come; the shorts at its end, once they
// are kShortRunMin, are taken back out: a run of shorts, not bits.
struct Chunker {
  std::uint64_t shorts = 0;    // the current run of shorts
  double shorts_start = 0;     // where it began, in samples, once it is a run
  double last_before_run = 0;  // where the pulse before it began
  double chunk_end = 0;        // where the last pulse of the last chunk began
  double tone_since = 0;       // where the pulses had been steady since, then
  double starts[16] = {};      // where the last pulses began, by their count
  std::uint64_t count = 0;
  bool in_chunk = false;
  std::size_t length = 0;
  bool overflow = false;
  // As Pulse, not as bytes: a store to a byte could be to anything, and
  // would make the compiler read the decoder's state again after each.
  Pulse pulses[kChunkCapacity];
};

// A block's two copies: their pulses as gathered, then each one's bytes,
// which of them were read, and how far each is from a byte read for sure.
struct BlockCopies {
  unsigned char copies[2][kChunkCapacity];
  std::size_t lengths[2] = {0, 0};
  unsigned char bytes[2][kLargestBlock + 2];
  bool known[2][kLargestBlock + 2];
  std::uint32_t distance[2][kLargestBlock + 2];
  // Both copies read whole with the right checksum, and their bytes differ:
  // bits flipped both ways in one of them, which the count of ones misses.
  bool differ = false;
};

// What the programs' reader waits for: a gap, the tape mark after it, the
// end of the mark, then the block's two copies.
enum class Expect : unsigned char { hunt, gap, mark_end, first_copy, second_copy };

struct Programs {
  Expect expect = Expect::hunt;
  double gap_start_us = 0;      // of the gap being read
  double last_program_us = 0;   // where the last program was given: no gap begins before
  double program_start_us = 0;  // of the program whose header was read
  bool long_mark = false;       // the block being read is a header
  bool have_header = false;
  std::size_t expected_pulses = 0;  // in the first copy of the block being read, if whole
  std::uint64_t gap_shorts = 0;     // shorts of the gap so far, noise between them passed over
  std::uint64_t steady_shorts = 0;  // of them since the gap was said to begin
  bool gap_restarts = false;        // noise came before it was steady: it begins again
  bool seen_signal = false;
  bool found_any = false;
  bool began_inside = false;  // bytes came before any tape mark: the recording began inside a program
  // A block after the separator at the recording's start: being gathered,
  // then held until the next tape mark says whether it was a program's end.
  bool guessed_end = false, end_held = false;
  double end_at_us = 0;
  double mark_short_pulse = 0;  // the calibration at the last long tape mark, in samples
  double header_short_pulse = 0;
  LeadInWidths mark_widths, header_widths;  // measured in the last long lead-in, and the header's
  bool header_once = false;
  bool tried_whole = false;           // the block being read was tried as soon as its copy was whole
  std::uint64_t run_before_copy = 0;  // the shorts taken for a separator, and where they began
  double run_before_copy_us = 0;
  BlockRead header_copy = BlockRead::first_copy;
  bool mark_inverted = false, header_inverted = false;
  bool header_lost = false;                 // the last header read was damaged: its data block is that program's
  double copy_from_us = 0, copy_to_us = 0;  // the first copy of the block being read
  double block_end_us = 0;                  // where the last pulse of its copies came
  unsigned char header[kTapeHeaderSize] = {};
  // The programs found, waiting to be taken.
  std::size_t queued = 0, taken = 0;
  DecodedProgram queue[kProgramQueue];
};

// A second copy being skipped ends early where this many words of 64
// samples pass without a long half pulse: a silence, or a gap, of the next
// program recorded over it (a block has a long pulse in every byte, some
// 7 ms apart at most).
constexpr std::uint64_t kSkipQuietWords = 8;

// What a later stage tells an earlier one, against the data: how far the
// copy being read goes, and how much of a second copy to skip.
//   events: a later stage (runs, programs) acted; the pulses stage reads
//     the speed and follow_speed_until again after it changes.
//   follow_speed_until: the programs stage, inside a copy, lets the
//     pulses stage follow the tape's speed up to this many pulses of the
//     chunk (the copy's end); 0 elsewhere, where noise would lead it astray.
//   length_unknown: the copy being read is a block's without a header,
//     which only a gap ends.
//   skip_edges: the programs stage has what it needs of a block, and the
//     edges stage counts this many edges of its second copy from the masks
//     instead of reading them; a half pulse of skip_long_spacing samples
//     or more is a long one there.
struct CopyHints {
  std::uint64_t events = 0;
  std::size_t follow_speed_until = 0;
  bool length_unknown = false;
  std::uint64_t skip_edges = 0;
  int skip_long_spacing = 4;
};

// The whole decoder, about 2 MB: each stage's state, in data order.
struct TapeDecoder {
  const SampleKernels* kernels = nullptr;
  Edges edges;
  HalfSorter halves;  // the pulses
  Chunker chunker;    // runs of shorts and chunks of pulses
  BlockCopies blocks;
  Programs programs;
  CopyHints hints;
  LevelTrace* trace = nullptr;  // the caller's, filled where given
};

// The level (less the zero) of sample `at` of the recording, if it is
// still at hand (in the block being read, the samples before it or its
// tail); else 0.
inline std::int32_t level_at(const Edges& edges, double at) {
  const BlockMasks* block = edges.finder.block_now;
  if (block == nullptr || at < 0) return 0;
  const auto i = static_cast<std::int64_t>(at + 0.5) - static_cast<std::int64_t>(block->first - block->start);
  if (i >= static_cast<std::int64_t>(block->start + block->count)) return 0;
  if (i >= 0) return block->samples[i] - block->zero;
  if (-i > static_cast<std::int64_t>(block->tail_length)) return 0;
  return block->tail_end[i] - block->zero;
}

#endif  // TAPE_DECODER_STATE_H_

// The decoder, in stages, each feeding the next:
//   samples -> edges (zero crossings, with hysteresis against noise)
//   -> half pulses, classed short or long by their length
//   -> pulses (a run of halves of one class is half as many pulses)
//   -> runs of shorts (gaps, marks' ends, separators) and the chunks between
//   -> programs: gap, tape mark, block, copy, for the header and the data.
#include "formats/tape_decode.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "formats/sample_blocks.h"

namespace {

// kBad: a pulse of no length a tape has (a glitch); kGone: no edge for far
// longer than a pulse (silence, a dropout), where any number of pulses may
// have been lost.
enum Pulse : unsigned char { kShort = 0, kLong = 1, kBad = 2, kGone = 3 };

unsigned char kind(unsigned char pulse) { return pulse; }

// A block of 65,535 bytes and its checksum, with the long before and after.
constexpr std::size_t kChunkCapacity = 1 + 9 * (65535 + 2) + 1 + 64;
constexpr unsigned kShortRunMin = 12;  // no block holds more than 8 shorts in a row
constexpr unsigned kGapMin = 1000;     // a gap: half a second of shorts at least
constexpr std::size_t kQueue = 2;
// An edge is where the signal crosses zero, once it has gone this far (of
// its recent peak) to the other side: noise near zero makes no edges.
constexpr float kHysteresis = 0.2f;

// Edges are found block by block: each block's mean is its zero (a DC
// offset and slow drift go), its peak sets the hysteresis, and the search
// for the next edge is a look at bit masks of 64 samples.
constexpr std::size_t kBlock = 1024;
constexpr std::int32_t kSilenceFloor = 3;
constexpr std::size_t kTail =
    kBlock;  // samples kept from one call to the next  // 1e-4 of full scale: digital silence has no edges

struct EdgeFinder {
  double us_per_sample = 1e6 / 44100;
  double envelope = 0;       // recent peak, decaying over some 20 ms
  double block_decay = 0.3;  // the decay over one whole block
  double sample_decay = 0.999;
  int level = 0;  // +1 high, -1 low, 0 not yet known
  double last_edge = -1;
  // The last samples of the earlier calls, for the crossings just before
  // a call's first sample.
  std::int16_t tail[kTail] = {};
  std::size_t tail_length = 0;
  std::uint64_t sample = 0;
};

// Times here are in samples: a short pulse's length is calibrated from
// the recording, and every threshold is a multiple of it.
struct HalfSorter {
  double short_pulse = kShortPulseUs * 44100 / 1e6;
  bool pending = false;  // the first half of a pulse is at hand
  Pulse pending_class = kShort;
  double pending_length = 0, pending_start = 0;
};

// Pulses go into the chunk as they come; the shorts at its end, once they
// are kShortRunMin, are taken back out: a run of shorts, not bits.
struct Chunker {
  std::uint64_t shorts = 0;  // the current run of shorts
  double shorts_start = 0;   // where it began, in samples, once it is a run
  double starts[16] = {};    // where the last pulses began, by their count
  std::uint64_t count = 0;
  bool in_chunk = false;
  std::size_t length = 0;
  bool overflow = false;
};

// What the programs' reader waits for: a gap, the tape mark after it, the
// end of the mark, then the block's two copies.
enum class Expect : unsigned char { hunt, gap, mark_end, body1, body2 };

struct Programs {
  Expect expect = Expect::hunt;
  double gap_start_us = 0;      // of the gap being read
  double program_start_us = 0;  // of the program whose header was read
  bool long_mark = false;       // the block being read is a header
  bool have_header = false;
  std::size_t expected_pulses = 0;  // in the first copy of the block being read, if whole
  std::uint64_t gap_shorts = 0;     // shorts of the gap so far, noise between them passed over
  bool seen_signal = false;
  bool found_any = false;
  CopyUsed header_copy = CopyUsed::first;
  unsigned char header[kTapeHeaderSize] = {};
};

struct Decoder {
  EdgeFinder edges;
  HalfSorter halves;
  Chunker chunker;
  Programs programs;
  std::size_t body1_length = 0, body2_length = 0;
  std::size_t queued = 0, taken = 0;
  std::uint64_t events = 0;      // chunks and runs of shorts ended: the state may have changed
  std::uint64_t skip_edges = 0;  // of a second copy not needed
  std::uint64_t skip_quiet_words = 0;
  int skip_long_spacing = 4;
};

// The decoder's buffers, apart from its state, in a struct with no
// initialisers: static and zeroed, they need no code run before main.
struct Buffers {
  // Three pulse buffers: the chunk being read, and the two copies of a block.
  // As Pulse, not as bytes: a store to a byte could be to anything, and
  // would make the compiler read the decoder's state again after each.
  Pulse chunk[kChunkCapacity];
  unsigned char body1[kChunkCapacity], body2[kChunkCapacity];
  unsigned char block[65535 + 2], second[65535 + 2];
  bool known[65535 + 2], second_known[65535 + 2];
  std::uint32_t first_distance[65535 + 2], second_distance[65535 + 2];
  DecodedProgram queue[kQueue];
  // The edges of one block of samples.
  std::int32_t crossing_after[kBlock];                     // the sample before the crossing
  std::int32_t value_before[kBlock], value_after[kBlock];  // there and at the next, less the zero
  std::size_t odd_edge[kBlock];                            // edges whose crossing is found otherwise, and where
  float odd_edge_at[kBlock];
  float edge_at[kBlock + 1];  // where each crossed, from the block's start, after the last edge before it
  std::uint64_t plain_short[kBlock / 64], plain_long[kBlock / 64];
};

Decoder g_decoder;
Buffers g_buffers;

// ---- programs from runs and chunks ----

DecodedProgram* new_program(TapeProblem problem, double at_us) {
  Buffers& b = g_buffers;
  Decoder& d = g_decoder;
  if (d.queued - d.taken >= kQueue) return nullptr;  // cannot happen: feeding stops when one is ready
  DecodedProgram& program = b.queue[d.queued++ % kQueue];
  program.problem = problem;
  program.at_us = static_cast<std::uint64_t>(at_us);
  program.size = 0;
  d.programs.found_any = true;
  return &program;
}

// The byte whose 9 pulses start at `at`, if they frame as one: a long, then
// 8 bits none of which is unreadable.
bool byte_at(const unsigned char* pulses, std::size_t length, std::size_t at, unsigned char& value) {
  if (at + 9 > length || kind(pulses[at]) != kLong) return false;
  unsigned bits = 0;
  for (std::size_t bit = 1; bit <= 8; ++bit) {
    if (kind(pulses[at + bit]) >= kBad) return false;
    bits = bits << 1 | kind(pulses[at + bit]);
  }
  value = static_cast<unsigned char>(bits);
  return true;
}

// True when the bytes from `at` frame, 8 in a row (or up to the end): the
// reading is in step. Fewer would let shifted bits pass for bytes.
bool in_step(const unsigned char* pulses, std::size_t length, std::size_t at) {
  unsigned char value;
  for (std::size_t byte = 0; byte < 8 && at + 9 * byte + 9 <= length; ++byte) {
    if (!byte_at(pulses, length, at + 9 * byte, value)) return false;
  }
  return at + 9 <= length;
}

// Reads one copy's bytes from its pulses. From the start: where a byte does
// not frame (a pulse misread, lost or added), it is left unknown and the
// reading steps back in where the next bytes frame again, a few pulses on.
// Then from the end back, for what a longer dropout left behind.
void read_copy(const unsigned char* pulses, std::size_t length, bool lead, std::size_t count, unsigned char* bytes,
               bool* known) {
  std::memset(known, 0, count);
  std::size_t at = lead && length > 0 && kind(pulses[0]) == kLong ? 1 : 0;
  std::size_t index = 0, last_known_end = at;
  while (index < count && at + 9 <= length) {
    if (byte_at(pulses, length, at, bytes[index])) {
      known[index++] = true;
      at += 9;
      last_known_end = at;
      continue;
    }
    // The next byte is 9 pulses on, give or take the pulses gone wrong; but
    // after a dropout, how many bytes it took is not known.
    static const int kSteps[] = {9, 8, 10, 7, 11, 6, 12};
    bool found = false, dropout = false;
    for (std::size_t k = at; k < at + 12 && k < length; ++k) dropout = dropout || kind(pulses[k]) == kGone;
    for (int step : kSteps) {
      if (dropout) break;
      if (in_step(pulses, length, at + static_cast<std::size_t>(step))) {
        at += static_cast<std::size_t>(step);
        found = true;
        break;
      }
    }
    if (!found) break;
    ++index;  // this byte stays unknown
  }
  if (index == count) return;
  // From the end: the trailing long (and silence after it) is no byte.
  std::size_t end = length;
  while (end > last_known_end && kind(pulses[end - 1]) >= kBad) --end;
  if (end > last_known_end && kind(pulses[end - 1]) == kLong) --end;
  for (std::size_t back = count; back > index && end >= last_known_end + 9; --back, end -= 9) {
    if (!byte_at(pulses, length, end - 9, bytes[back - 1])) break;
    known[back - 1] = true;
  }
}

bool whole(const bool* known, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    if (!known[i]) return false;
  }
  return true;
}

bool checksum_matches(const unsigned char* bytes, std::size_t size) {
  const std::uint16_t sum = tape_checksum(bytes, size);
  return bytes[size] == (sum >> 8) && bytes[size + 1] == (sum & 0xFF);
}

// How far each byte is from the nearest byte its copy could not read.
void distances_to_holes(const bool* known, std::size_t count, std::uint32_t* distance) {
  std::uint32_t run = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < count; ++i) {
    run = known[i] ? (run == 0xFFFFFFFFu ? run : run + 1) : 0;
    distance[i] = run;
  }
  run = 0xFFFFFFFFu;
  for (std::size_t i = count; i-- > 0;) {
    run = known[i] ? (run == 0xFFFFFFFFu ? run : run + 1) : 0;
    if (run < distance[i]) distance[i] = run;
  }
}

// Both copies damaged: each byte from a copy that read it. Where both read a
// byte and disagree, the one read right beside its copy's damage (the edge
// of a dropout) gives way to the other; anywhere else one copy misread a
// byte and the checksum (a count of 1 bits) cannot tell which: the block is
// not taken, for a guess is no rescue.
bool rebuild(std::size_t size) {
  Buffers& b = g_buffers;
  const std::size_t count = size + 2;
  distances_to_holes(b.known, count, b.first_distance);
  distances_to_holes(b.second_known, count, b.second_distance);
  constexpr std::uint32_t kBeside = 2;
  for (std::size_t i = 0; i < count; ++i) {
    if (!b.known[i]) {
      if (!b.second_known[i]) return false;
      b.block[i] = b.second[i];
    } else if (b.second_known[i] && b.second[i] != b.block[i]) {
      const std::uint32_t first = b.first_distance[i], second = b.second_distance[i];
      if (first <= kBeside && second > kBeside) {
        b.block[i] = b.second[i];
      } else if (!(second <= kBeside && first > kBeside)) {
        return false;
      }
    }
  }
  return checksum_matches(b.block, size);
}

// The block of `size` bytes from the two copies' pulses, into b.block.
// Returns false when no copy, nor both together, give a matching checksum.
bool read_block(const unsigned char* first, std::size_t first_length, const unsigned char* copy,
                std::size_t copy_length, std::size_t size, CopyUsed& used) {
  Buffers& b = g_buffers;
  const std::size_t count = size + 2;
  read_copy(first, first_length, true, count, b.block, b.known);
  if (whole(b.known, count) && checksum_matches(b.block, size)) {
    used = CopyUsed::first;
    return true;
  }
  read_copy(copy, copy_length, false, count, b.second, b.second_known);
  if (whole(b.second_known, count) && checksum_matches(b.second, size)) {
    std::memcpy(b.block, b.second, count);
    used = CopyUsed::second;
    return true;
  }
  used = CopyUsed::rebuilt;
  return rebuild(size);
}

std::size_t data_size() {
  const unsigned char* header = g_decoder.programs.header;
  return static_cast<std::size_t>(header[18] | header[19] << 8);
}

// The program whose header was read, with its data block in b.block
// unless `problem` says otherwise.
void deliver_program(TapeProblem problem, CopyUsed data_copy) {
  Programs& p = g_decoder.programs;
  p.have_header = false;
  DecodedProgram* program = new_program(problem, p.program_start_us);
  if (program == nullptr) return;
  std::memcpy(program->header, p.header, kTapeHeaderSize);
  program->header_copy = p.header_copy;
  program->size = data_size();
  if (problem == TapeProblem::none) {
    std::memcpy(program->data, g_buffers.block, program->size);
    program->data_copy = data_copy;
  }
}

// Reads the block whose copies were gathered. `at_end`: the recording ended
// during them, so a block that cannot be read was cut short.
void finish_block(bool at_end = false) {
  Buffers& b = g_buffers;
  Decoder& d = g_decoder;
  Programs& p = d.programs;
  const unsigned char* copy = b.body2;
  const std::size_t copy_length = d.body2_length;
  p.expect = Expect::hunt;
  p.gap_shorts = 0;
  if (p.long_mark) {
    CopyUsed used;
    if (read_block(b.body1, d.body1_length, copy, copy_length, kTapeHeaderSize, used)) {
      std::memcpy(p.header, b.block, kTapeHeaderSize);
      p.header_copy = used;
      p.have_header = true;
      p.program_start_us = p.gap_start_us;
    } else {
      new_program(at_end ? TapeProblem::cut_short : TapeProblem::header_damaged, p.gap_start_us);
    }
    return;
  }
  if (!p.have_header) return;  // a data block without its header: the recording began late
  CopyUsed used;
  const bool good = read_block(b.body1, d.body1_length, copy, copy_length, data_size(), used);
  deliver_program(good ? TapeProblem::none : at_end ? TapeProblem::cut_short : TapeProblem::data_damaged, used);
}

// A data block's first copy, read as soon as it ends: whole and with its
// checksum, it is the block, and the program is ready.
bool data_block_from_first_copy() {
  Buffers& b = g_buffers;
  Decoder& d = g_decoder;
  Programs& p = d.programs;
  if (p.long_mark || !p.have_header) return false;
  const std::size_t size = data_size();
  read_copy(b.body1, d.body1_length, true, size + 2, b.block, b.known);
  if (!whole(b.known, size + 2) || !checksum_matches(b.block, size)) return false;
  p.expect = Expect::hunt;
  p.gap_shorts = 0;
  deliver_program(TapeProblem::none, CopyUsed::first);
  return true;
}

// Appends `length` pulses to a copy being gathered.
void gather(unsigned char* body, std::size_t& body_length, const unsigned char* pulses, std::size_t length) {
  const std::size_t room = kChunkCapacity - body_length;
  const std::size_t taken = length < room ? length : room;
  std::memcpy(body + body_length, pulses, taken);
  body_length += taken;
}

void gather_shorts(unsigned char* body, std::size_t& body_length, std::uint64_t count) {
  const std::size_t room = kChunkCapacity - body_length;
  const std::size_t taken = count < room ? static_cast<std::size_t>(count) : room;
  std::memset(body + body_length, kShort, taken);
  body_length += taken;
}

// A copy that has grown well past its length has ended, whatever follows
// (noise in a pause or a gap would otherwise keep it growing).
void copy_grew() {
  Decoder& d = g_decoder;
  Programs& p = d.programs;
  const std::size_t limit = p.expected_pulses + 32;
  if (p.expect == Expect::body1 && d.body1_length >= limit) {
    d.body1_length = limit;
    p.expect = Expect::body2;
  } else if (p.expect == Expect::body2 && d.body2_length >= limit) {
    d.body2_length = limit;
    finish_block();
  }
}

// A gap begins (or goes on): shorts, with at most a little noise between.
void count_gap(std::uint64_t count, double start_us) {
  Programs& p = g_decoder.programs;
  if (p.gap_shorts == 0) p.gap_start_us = start_us;
  p.gap_shorts += count;
  if (p.gap_shorts >= kGapMin) p.expect = Expect::gap;
}

// A second copy that is not needed is skipped: its edges are counted from
// the masks, not read (a machine waits for it to pass, too). All but its
// last thousand pulses, unless no long half pulse comes for a while on the
// way: a silence, or a gap, of the next program recorded over it (a block
// has a long pulse in every byte, some 7 ms apart at most).
constexpr std::size_t kSkipFrom = 4096;       // pulses in a copy worth the trouble
constexpr std::size_t kSkipMargin = 1024;     // pulses of it read after all
constexpr std::uint64_t kSkipQuietWords = 8;  // words of 64 samples without a long half

void skip_second_copy() {
  Decoder& d = g_decoder;
  const std::size_t pulses = d.programs.expected_pulses;
  d.skip_edges = pulses > kSkipFrom ? 2 * (pulses - kSkipMargin) : 0;
  d.skip_quiet_words = 0;
  // A long half is at least 0.725 short pulses from edge to edge.
  d.skip_long_spacing = static_cast<int>(std::ceil(0.725 * d.halves.short_pulse));
}

// Inside a copy, a run of shorts no copy holds (more than 8) but far fewer
// than a separator is noise that turned longs into shorts: the copy goes on.
constexpr std::uint64_t kSeparatorMin = 128;

void on_short_run(std::uint64_t count, double start_us) {
  Buffers& b = g_buffers;
  Decoder& d = g_decoder;
  Programs& p = d.programs;
  switch (p.expect) {
    case Expect::hunt:
    case Expect::gap: count_gap(count, start_us); return;
    case Expect::mark_end:
      p.gap_shorts = 0;
      p.expect = count >= kGapMin ? Expect::hunt : Expect::body1;
      if (p.expect == Expect::hunt) count_gap(count, start_us);
      return;
    case Expect::body1:
      if (d.body1_length == 0) return;
      if (count < kSeparatorMin) {
        gather_shorts(b.body1, d.body1_length, count);
        copy_grew();
      } else if (count < kGapMin) {
        if (data_block_from_first_copy()) {
          skip_second_copy();
        } else {
          p.expect = Expect::body2;
        }
      } else {
        finish_block();  // no copy: the first alone
        count_gap(count, start_us);
      }
      return;
    case Expect::body2:
      if (d.body2_length == 0) {
        if (count >= kGapMin) {
          finish_block();
          count_gap(count, start_us);
        }
        return;
      }
      if (count < kSeparatorMin) {
        gather_shorts(b.body2, d.body2_length, count);
        copy_grew();
        return;
      }
      finish_block();
      if (count >= kGapMin) count_gap(count, start_us);
      return;
  }
}

bool is_tape_mark(const unsigned char* pulses, std::size_t length, std::size_t& longs) {
  longs = 0;
  for (std::size_t i = 0; i < length; ++i) longs += kind(pulses[i]) == kLong;
  return length >= 8 && length <= 80 && longs * 5 >= length * 4;
}

void on_chunk(const unsigned char* pulses, std::size_t length) {
  Buffers& b = g_buffers;
  Decoder& d = g_decoder;
  Programs& p = d.programs;
  // Inside a copy, the chunk is the copy's (most of it: a copy's chunks
  // are seldom broken by runs of shorts).
  if (p.expect == Expect::body1) {
    gather(b.body1, d.body1_length, pulses, length);
    copy_grew();
    return;
  }
  if (p.expect == Expect::body2) {
    gather(b.body2, d.body2_length, pulses, length);
    copy_grew();
    return;
  }
  const bool noise = length < 9;  // between runs of shorts
  std::size_t longs = 0;
  const bool mark = is_tape_mark(pulses, length, longs);
  // Noise in a gap turns some of its shorts into longs or nothing: what is
  // not a mark, and mostly shorts or short, leaves the gap going on.
  const bool gap_noise = !mark && (length < 24 || longs * 10 <= length * 4);
  switch (p.expect) {
    case Expect::hunt:
      if (!gap_noise) p.gap_shorts = 0;
      return;
    case Expect::gap: {
      if (noise || gap_noise) return;
      p.gap_shorts = 0;
      if (!mark) {
        p.expect = Expect::hunt;
        return;
      }
      p.seen_signal = true;
      p.long_mark = longs >= (kLongMarkPulses + kShortMarkPulses) / 2;
      if (p.long_mark && p.have_header) {  // a new program: the last one had no data
        p.have_header = false;
        new_program(TapeProblem::no_data_block, p.program_start_us);
      }
      p.expect = Expect::mark_end;
      d.body1_length = d.body2_length = 0;
      // A copy: a long before it, each byte a long and 8 bits, the checksum,
      // a long after it.
      p.expected_pulses = p.long_mark     ? 9 * (kTapeHeaderSize + 2) + 2
                          : p.have_header ? 9 * (static_cast<std::size_t>(p.header[18] | p.header[19] << 8) + 2) + 2
                                          : kChunkCapacity;
      return;
    }
    case Expect::mark_end:
      if (!noise) p.expect = Expect::hunt;
      return;
    case Expect::body1:
    case Expect::body2: return;
  }
}

// ---- chunks and runs of shorts from pulses ----

void end_chunk() {
  Chunker& c = g_decoder.chunker;
  ++g_decoder.events;
  if (!c.in_chunk) return;
  c.in_chunk = false;
  if (!c.overflow && c.length > 0) on_chunk(reinterpret_cast<const unsigned char*>(g_buffers.chunk), c.length);
  c.length = 0;
  c.overflow = false;
}

// A long run of shorts tells how long a short pulse is on this tape: the
// gaps are there to calibrate a loader.
constexpr std::uint64_t kCalibrationShorts = 256;

// A run of kShortRunMin shorts or more ended at `end` (in samples, or 0
// when the recording ended).
// Calibrates from the run of shorts so far, which ends at `end`.
void calibrate(double end) {
  const Chunker& c = g_decoder.chunker;
  const double us_per_sample = g_decoder.edges.us_per_sample;
  if (c.shorts < kCalibrationShorts || end <= c.shorts_start) return;
  const double measured = (end - c.shorts_start) / static_cast<double>(c.shorts);
  if (measured * us_per_sample > 0.5 * kShortPulseUs && measured * us_per_sample < 2.0 * kShortPulseUs) {
    g_decoder.halves.short_pulse = measured;
  }
}

void end_short_run(double end) {
  Chunker& c = g_decoder.chunker;
  ++g_decoder.events;
  calibrate(end);
  on_short_run(c.shorts, c.shorts_start * g_decoder.edges.us_per_sample);
  c.shorts = 0;
}

// The pulses before the run's kShortRunMin shorts were a chunk; the run
// goes on from here.
void start_run() {
  Chunker& c = g_decoder.chunker;
  c.shorts_start = c.starts[(c.count - kShortRunMin) % 16];
  if (!c.overflow) c.length -= kShortRunMin;  // fewer shorts were bits of a byte
  end_chunk();
}

void pulse_after_run(Pulse pulse, double start);

// `start`: where the pulse began, in samples. Called for every pulse, so
// without branches on the kind of pulse, which is as random as the bits.
inline void on_pulse(Pulse pulse, double start) {
  Chunker& c = g_decoder.chunker;
  const bool is_short = kind(pulse) == kShort;
  if (c.shorts >= kShortRunMin) {
    pulse_after_run(pulse, start);
    return;
  }
  c.starts[c.count++ % 16] = start;
  c.shorts = (c.shorts + 1) & (std::uint64_t{0} - is_short);
  c.in_chunk = true;
  if (c.length < kChunkCapacity) {
    g_buffers.chunk[c.length++] = pulse;
  } else {
    c.overflow = true;
  }
  if (c.shorts == kShortRunMin) start_run();
}

// A pulse while a run of shorts goes on: one more, or its end.
void pulse_after_run(Pulse pulse, double start) {
  Chunker& c = g_decoder.chunker;
  if (kind(pulse) == kShort) {
    // The gap calibrates as it goes, so that the tape mark after it is
    // read at the tape's speed (a fast tape's long pulses are near the
    // middle of the one it is assumed to run at).
    if (c.shorts % kCalibrationShorts == 0) {
      calibrate(start);
      ++g_decoder.events;
    }
    ++c.shorts;
    return;
  }
  end_short_run(start);
  on_pulse(pulse, start);
}

// ---- pulses from half pulses ----
//
// Two halves make a pulse, which is short or long by its whole length: the
// halves alone are less sure (a sample rate of a few kHz moves each edge by
// up to half a sample; a worn tape makes the halves unequal), but the two
// kinds of pulse differ by almost a factor of two. Which half comes first
// (the polarity) is found where a short meets a long: paired the wrong way,
// a short's low half and a long's high half make a pulse of neither length.

void emit_pending_alone() {
  HalfSorter& h = g_decoder.halves;
  if (!h.pending) return;
  h.pending = false;
  on_pulse(h.pending_class, h.pending_start);
}

// How many pulses the chunk may hold for the speed to be followed: up to
// the end of the copy being read, if one is.
std::size_t tracking_limit() {
  const Decoder& d = g_decoder;
  const Expect expect = d.programs.expect;
  if (expect != Expect::body1 && expect != Expect::body2) return 0;
  const std::size_t body = expect == Expect::body1 ? d.body1_length : d.body2_length;
  return d.programs.expected_pulses > body ? d.programs.expected_pulses - body : 0;
}

// A pulse of `sum` samples, short or long, as a short pulse's length: a
// table, not a branch on the kind (as random as the bits, a branch would
// be guessed wrong half the time).
inline double as_short(Pulse pulse, double sum) {
  static constexpr double kAsShort[2] = {1.0, static_cast<double>(kShortPulseUs) / kLongPulseUs};
  return sum * kAsShort[kind(pulse) & 1];
}

// The speed one pulse moves it to: unit += (estimate - unit) / 64, written
// so that each pulse waits one step less for the last one's.
inline double followed(double unit, double estimate) { return unit * (63.0 / 64) + estimate / 64; }

// Follow the tape's speed as it wanders: inside a block, each pulse (of
// `sum` samples) says how long a short pulse is now. Elsewhere noise would
// lead it astray; the gaps calibrate it afresh.
inline void follow_speed(Pulse pulse, double sum) {
  HalfSorter& h = g_decoder.halves;
  if (g_decoder.chunker.length >= tracking_limit()) return;
  const double unit = h.short_pulse;
  const double estimate = as_short(pulse, sum);
  if (estimate > 0.8 * unit && estimate < 1.2 * unit) h.short_pulse = followed(unit, estimate);
}

// Halfway between a short pulse and a long, in short pulses.
constexpr double kMiddle = (1.0 + static_cast<double>(kLongPulseUs) / kShortPulseUs) / 2;

// A half pulse of `length` samples, from `start`.
void on_half(double length, double start) {
  HalfSorter& h = g_decoder.halves;
  const double unit = h.short_pulse;
  if (length < 0.2 * unit || length >= 1.6 * unit) {
    // A glitch, or no edge for a long while (silence, a dropout). A pulse
    // whose second half ran into silence is a whole pulse.
    const bool gone = length >= 1.6 * unit;
    if (gone) {
      emit_pending_alone();
    } else {
      h.pending = false;
    }
    on_pulse(gone ? kGone : kBad, start);
    return;
  }
  const Pulse half_class = length < 0.725 * unit ? kShort : kLong;
  if (!h.pending) {
    h.pending = true;
    h.pending_length = length;
    h.pending_class = half_class;
    h.pending_start = start;
    return;
  }
  const double sum = h.pending_length + length;
  const double middle = kMiddle * unit;
  if (std::fabs(sum - middle) < 0.12 * middle) {
    // Paired the wrong way: this half starts the next pulse.
    h.pending_length = length;
    h.pending_class = half_class;
    h.pending_start = start;
    return;
  }
  h.pending = false;
  const Pulse pulse = sum < middle ? kShort : kLong;
  if (sum < 0.5 * unit || sum >= 2.6 * unit) {
    on_pulse(kBad, h.pending_start);
    return;
  }

  follow_speed(pulse, sum);
  on_pulse(pulse, h.pending_start);
}

}  // namespace

void start_decoding(double rate) {
  Decoder& d = g_decoder;
  d.edges = EdgeFinder();
  d.edges.us_per_sample = 1e6 / rate;
  d.edges.sample_decay = std::exp(-1.0 / (0.02 * rate));  // 20 ms
  d.edges.block_decay = std::pow(d.edges.sample_decay, static_cast<double>(kBlock));
  d.halves = HalfSorter();
  d.halves.short_pulse = kShortPulseUs / d.edges.us_per_sample;
  d.chunker = Chunker();
  d.programs = Programs();
  d.body1_length = d.body2_length = 0;
  d.queued = d.taken = 0;
  d.skip_edges = d.skip_quiet_words = 0;
}

namespace {

// ---- half pulses from samples ----

// Where, before `at`, the signal (less `zero`) last crossed zero going the
// way it goes at `at`: between two samples, by their values. The search may
// go back past the block into the samples before it, and on into the last
// samples of the earlier calls (the tail, at -1 and before): a piece of the
// recording ends anywhere, often inside a crossing. Where none is found,
// the earliest sample known.
double crossing_before(const std::int16_t* samples, std::size_t at, std::int32_t zero) {
  const EdgeFinder& e = g_decoder.edges;
  const bool rising = samples[at] > zero;
  // Sample i of the call, or of the tail for i < 0.
  const auto value = [&](std::ptrdiff_t i) {
    return i >= 0 ? samples[i] : e.tail[static_cast<std::ptrdiff_t>(e.tail_length) + i];
  };
  auto j = static_cast<std::ptrdiff_t>(at);
  const auto earliest = -static_cast<std::ptrdiff_t>(e.tail_length);
  while (j > earliest && (value(j - 1) > zero) == rising) --j;
  if (j == earliest) return static_cast<double>(earliest);
  const double before = value(j - 1) - zero, after = value(j) - zero;
  return static_cast<double>(j) - 1 + before / (before - after);
}

int lowest_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return __builtin_ctzll(bits);
#else
  int n = 0;
  while (!(bits & 1)) bits >>= 1, ++n;
  return n;
#endif
}

int highest_bit(std::uint64_t bits) {
#if defined(__GNUC__)
  return 63 - __builtin_clzll(bits);
#else
  int n = 63;
  while (!(bits >> 63)) bits <<= 1, --n;
  return n;
#endif
}

std::int16_t clamped(std::int32_t value) {
  return static_cast<std::int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}

// The pulses of one block's edges (at, in samples from the recording's
// start). Most pulses are plainly short or long: those are found for the
// whole block at once, and taken two halves at a time. Where a pulse is
// not (a glitch, a dropout, the halves paired the wrong way, the noise
// between programs), or the speed has moved, the halves go one by one.
void halves_from_edges(std::size_t from, std::size_t count, double first) {
  Decoder& d = g_decoder;
  Buffers& b = g_buffers;
  HalfSorter& h = d.halves;
  const float* at = b.edge_at + 1 + from;  // from the block's start, at[-1] for the edge before it
  count -= from;
  double last = d.edges.last_edge;
  std::size_t k = 0;
  if (last < 0 && count > 0) last = first + at[k++];  // the recording's first edge
  b.edge_at[from] = static_cast<float>(last - first);
  // Plain for every speed within kSpread of the block's first: the
  // decisions of on_half for these pulses are then the same.
  constexpr double kSpread = 0.03, kTaken = 0.02;
  const double unit = h.short_pulse;
  // Halves of 0.25 to 1.3 short pulses make a whole of 0.5 to 2.6, which
  // is then never a glitch; and wholes from 0.8 to 1.2 short pulses (or
  // their long counterparts) are not near the middle, and are what the
  // speed follows.
  constexpr double kLongInShorts = static_cast<double>(kLongPulseUs) / kShortPulseUs;
  const PulseLimits limits{static_cast<float>(0.25 * unit * (1 + kSpread)),
                           static_cast<float>(1.3 * unit * (1 - kSpread)),
                           static_cast<float>(0.8 * unit * (1 + kSpread)),
                           static_cast<float>(1.2 * unit * (1 - kSpread)),
                           static_cast<float>(1.12 * kMiddle * unit * (1 + kSpread)),
                           static_cast<float>(1.2 * kLongInShorts * unit * (1 - kSpread))};
  const double slowest = unit * (1 - kTaken), fastest = unit * (1 + kTaken);
  // Flag f: the pulse from edge k - 1 to k + 1, where k is f on from here.
  const std::size_t base = k, pulses = count - k >= 2 ? count - k - 1 : 0;
  const float* before = b.edge_at + from;  // before[k] is at[k - 1]
  pulse_flags(before + k, pulses, limits, b.plain_short, b.plain_long);
  while (k < count) {
    if (!h.pending) {
      // A run of plain pulses, each short or long as its flag says, and
      // followed for the speed as on_half would. The state each changes
      // is held here; what the rarer steps change (at the end of a chunk
      // or of a run of shorts: the calibration, the programs' reader) is
      // read again after them.
      double unit = h.short_pulse;
      std::uint64_t events = d.events;
      std::size_t track_until = tracking_limit();
      while (k + 1 < count) {
        const std::size_t flag = k - base;
        const unsigned shift = flag % 64;
        const auto is_long = static_cast<unsigned>(b.plain_long[flag / 64] >> shift & 1);
        if (((b.plain_short[flag / 64] >> shift & 1) | is_long) == 0 || unit < slowest || unit > fastest) break;
        const auto pulse = static_cast<Pulse>(is_long);
        // As follow_speed: the flag says the estimate is in range.
        if (d.chunker.length < track_until) {
          h.short_pulse = unit = followed(unit, as_short(pulse, static_cast<double>(at[k + 1] - before[k])));
        }
        on_pulse(pulse, last);
        last = first + static_cast<double>(at[k + 1]);
        k += 2;
        if (d.events != events) {
          events = d.events;
          unit = h.short_pulse;
          track_until = tracking_limit();
        }
      }
      if (k == count) break;
    }
    const double now = first + static_cast<double>(at[k++]);
    on_half(now - last, last);
    last = now;
  }
  d.edges.last_edge = last;
}

// The bits set, in a few steps (x86-64's baseline has no instruction
// for it, and a library call would cost more).
int bits_set(std::uint64_t bits) {
  bits -= bits >> 1 & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + (bits >> 2 & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((bits * 0x0101010101010101u) >> 56);
}

// A word of `valid` samples of a second copy being skipped, with `edges`
// at the bits set, from sample `word_at` of the recording.
void skip_word(std::uint64_t edges, std::uint64_t valid, double word_at) {
  Decoder& d = g_decoder;
  const auto count = static_cast<std::uint64_t>(bits_set(edges));
  if (edges != 0) d.edges.last_edge = word_at + highest_bit(edges);
  bool ends = count >= d.skip_edges;
  d.skip_edges = ends ? 0 : d.skip_edges - count;
  // A long half: an edge, then no edge for long_spacing - 1 samples (in
  // this word: a half that runs into the next is not counted).
  std::uint64_t quiet = ~edges & valid;
  for (int k = 1; k < d.skip_long_spacing - 1; ++k) quiet &= (~edges & valid) >> k;
  const bool long_half = (quiet & edges << 1) != 0;
  d.skip_quiet_words = long_half ? 0 : d.skip_quiet_words + 1;
  if (d.skip_quiet_words >= kSkipQuietWords) ends = true;
  if (!ends) return;
  // Read on from the next word as between programs: a pulse starts at the
  // next edge.
  d.skip_edges = 0;
  d.halves.pending = false;
  Chunker& c = d.chunker;
  c.shorts = 0;
  c.length = 0;
  c.in_chunk = c.overflow = false;
}

// An edge whose crossing is after block[after].
inline void add_edge(const std::int16_t* block, std::int32_t after, std::int32_t zero, std::size_t& edges) {
  Buffers& b = g_buffers;
  b.crossing_after[edges] = after;
  b.value_before[edges] = block[after] - zero;
  b.value_after[edges] = block[after + 1] - zero;
  ++edges;
}

// An edge at samples[at] whose crossing is further back than the word
// before, or in an earlier block: searched for sample by sample, and put
// in after the others are computed.
void add_odd_edge(const std::int16_t* samples, std::size_t at, std::size_t start, std::int32_t zero, std::size_t& edges,
                  std::size_t& odd_edges) {
  Buffers& b = g_buffers;
  b.crossing_after[edges] = 0;
  b.value_before[edges] = 0;
  b.value_after[edges] = -1;
  b.odd_edge[odd_edges] = edges;
  b.odd_edge_at[odd_edges++] = static_cast<float>(crossing_before(samples, at, zero) - static_cast<double>(start));
  ++edges;
}

// Finds the edges in samples[start, end), all of one block, and passes
// them on. In two passes, so that the work of one edge does not wait for
// the last: where the signal goes past the thresholds, then where between
// two samples it crossed zero and the half pulses.
void find_edges(const std::int16_t* samples, std::size_t start, std::size_t end, std::int32_t zero,
                std::int32_t threshold) {
  EdgeFinder& e = g_decoder.edges;
  Buffers& b = g_buffers;
  const std::int16_t high = clamped(zero + threshold), low = clamped(zero - threshold), middle = clamped(zero);
  const std::int16_t* block = samples + start;
  std::size_t edges = 0, odd_edges = 0;
  std::uint64_t earlier_positive = 0;
  for (std::size_t word = start; word < end; word += kMaskWidth) {
    const std::size_t count = end - word < kMaskWidth ? end - word : kMaskWidth;
    const EdgeMasks m = edge_masks(samples + word, count, high, low, middle);
    // Hysteresis: an edge is a sample past one threshold whose last sample
    // past either was past the other. A carry from each high sample runs
    // through the samples between the thresholds and stops at the next
    // sample past one: that one falls if it is low. Into the word comes
    // the level it began at; the recording's first threshold passed sets
    // the level only.
    const std::uint64_t between = ~(m.high | m.low);
    const std::uint64_t falling = ((m.high << 1 | std::uint64_t{e.level > 0}) + between) & m.low;
    const std::uint64_t rising = ((m.low << 1 | std::uint64_t{e.level < 0}) + between) & m.high;
    if (~between != 0) e.level = m.high >> highest_bit(~between) & 1 ? 1 : -1;
    if (g_decoder.skip_edges > 0) {
      const std::uint64_t valid = count == kMaskWidth ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1;
      skip_word(falling | rising, valid, static_cast<double>(e.sample + (word - start)));
      earlier_positive = m.positive;
      continue;
    }
    // Falling and rising edges take turns. A falling edge crossed zero
    // after the last positive sample before it; a rising one after the
    // last one not.
    const std::uint64_t any = falling | rising;
    if (any == 0) {
      earlier_positive = m.positive;
      continue;
    }
    const bool falls_first = (falling & any & (0 - any)) != 0;
    std::uint64_t first_edges = falls_first ? falling : rising, second_edges = falls_first ? rising : falling;
    const std::uint64_t first_side = falls_first ? m.positive : ~m.positive, second_side = ~first_side;
    const auto offset = static_cast<std::int32_t>(word - start);
    // The word before, in the same block, is searched too: its bits are
    // for the same zero.
    const std::uint64_t earlier = word > start ? earlier_positive : 0, earlier_negative = word > start ? ~earlier : 0;
    const std::uint64_t first_earlier = falls_first ? earlier : earlier_negative;
    const std::uint64_t second_earlier = falls_first ? earlier_negative : earlier;
    const auto place = [&](int bit, std::uint64_t side, std::uint64_t side_earlier) {
      const std::uint64_t crossed = side & ((std::uint64_t{1} << bit) - 1);
      if (crossed != 0) {
        add_edge(block, offset + highest_bit(crossed), zero, edges);
      } else if (side_earlier != 0) {
        add_edge(block, offset - static_cast<std::int32_t>(kMaskWidth) + highest_bit(side_earlier), zero, edges);
      } else {
        add_odd_edge(samples, word + static_cast<std::size_t>(bit), start, zero, edges, odd_edges);
      }
    };
    while (first_edges != 0) {
      place(lowest_bit(first_edges), first_side, first_earlier);
      first_edges &= first_edges - 1;
      if (second_edges == 0) break;
      place(lowest_bit(second_edges), second_side, second_earlier);
      second_edges &= second_edges - 1;
    }
    earlier_positive = m.positive;
  }
  // edge_at[0] is for the last edge before the block.
  float* at = b.edge_at + 1;
  crossing_points(b.crossing_after, b.value_before, b.value_after, edges, at);
  for (std::size_t i = 0; i < odd_edges; ++i) at[b.odd_edge[i]] = b.odd_edge_at[i];
  // e.sample is the number of samples[start] in the recording.
  const auto first = static_cast<double>(e.sample);
  halves_from_edges(0, edges, first);
}

}  // namespace

std::size_t feed_samples(const std::int16_t* samples, std::size_t count) {
  EdgeFinder& e = g_decoder.edges;
  const Decoder& d = g_decoder;
  std::size_t i = 0;
  while (i < count && d.taken == d.queued) {
    const std::size_t end = count - i < kBlock ? count : i + kBlock;
    const BlockStats s = block_stats(samples + i, end - i);
    const std::int32_t zero = s.sum / static_cast<std::int32_t>(end - i);
    const double peak = static_cast<double>(s.highest - zero > zero - s.lowest ? s.highest - zero : zero - s.lowest);
    const double decay = end - i == kBlock ? e.block_decay : std::pow(e.sample_decay, static_cast<double>(end - i));
    e.envelope = peak > e.envelope * decay ? peak : e.envelope * decay;
    const auto threshold = static_cast<std::int32_t>(kHysteresis * e.envelope);
    // A program made ready by an edge is taken before the next block: no
    // block holds two (they are seconds apart).
    find_edges(samples, i, end, zero, threshold > kSilenceFloor ? threshold : kSilenceFloor);
    // Sample numbers count from the recording's start: the next block's
    // edges are placed from here.
    e.sample += end - i;
    i = end;
  }
  // The tail: the last kTail samples fed, this call's and the earlier ones'.
  if (i >= kTail) {
    std::memcpy(e.tail, samples + i - kTail, sizeof e.tail);
    e.tail_length = kTail;
  } else if (i > 0) {
    const std::size_t kept = e.tail_length + i > kTail ? kTail - i : e.tail_length;
    std::memmove(e.tail, e.tail + e.tail_length - kept, kept * sizeof e.tail[0]);
    std::memcpy(e.tail + kept, samples, i * sizeof e.tail[0]);
    e.tail_length = kept + i;
  }
  return i;
}

void finish_decoding() {
  Decoder& d = g_decoder;
  emit_pending_alone();
  if (d.chunker.shorts >= kShortRunMin) end_short_run(0);
  end_chunk();
  Programs& p = d.programs;
  // A recording that stops in the middle of the signal was cut short; one
  // whose signal had ended (silence, as after the last program) was not.
  const double quiet_us = (static_cast<double>(d.edges.sample) - d.edges.last_edge) * d.edges.us_per_sample;
  const bool signal_to_the_end = d.edges.last_edge < 0 || quiet_us < 3 * d.halves.short_pulse * d.edges.us_per_sample;
  if ((p.expect == Expect::body1 && d.body1_length > 0) || p.expect == Expect::body2) finish_block(signal_to_the_end);
  const bool inside = p.have_header || p.expect == Expect::body1 || p.expect == Expect::mark_end;
  if (inside) new_program(TapeProblem::cut_short, p.have_header ? p.program_start_us : p.gap_start_us);
  p.have_header = false;
  p.expect = Expect::hunt;
  if (!p.found_any) new_program(TapeProblem::no_signal, 0);
}

const DecodedProgram* ready_program() {
  const Buffers& b = g_buffers;
  const Decoder& d = g_decoder;
  return d.taken < d.queued ? &b.queue[d.taken % kQueue] : nullptr;
}

void drop_program() {
  Decoder& d = g_decoder;
  if (d.taken < d.queued) ++d.taken;
}

bool signal_seen() { return g_decoder.programs.seen_signal; }

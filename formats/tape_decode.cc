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
// for the next edge is one comparison a sample.
constexpr std::size_t kBlock = 1024;
constexpr std::int32_t kSilenceFloor = 840;  // 1e-4 of full scale: digital silence has no edges

struct EdgeFinder {
  double rate = 44100;
  double us_per_sample = 1e6 / 44100;
  double envelope = 0;       // recent peak, decaying over some 20 ms
  double block_decay = 0.3;  // the decay over one whole block
  double sample_decay = 0.999;
  int level = 0;  // +1 high, -1 low, 0 not yet known
  double last_edge = -1;
  std::int32_t last_sample = 0;  // the last sample of the previous call
  std::uint64_t sample = 0;
};

struct HalfSorter {
  double short_pulse_us = kShortPulseUs;  // calibrated from the recording
  bool pending = false;                   // the first half of a pulse is at hand
  Pulse pending_class = kShort;
  double pending_us = 0, pending_start_us = 0;
};

struct Chunker {
  std::uint64_t shorts = 0;     // the current run of shorts
  unsigned char held[16] = {};  // its first pulses, as read
  double shorts_start_us = 0;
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
};

// The decoder's buffers, apart from its state, in a struct with no
// initialisers: static and zeroed, they need no code run before main.
struct Buffers {
  // Three pulse buffers: the chunk being read, and the two copies of a block.
  unsigned char chunk[kChunkCapacity];
  unsigned char body1[kChunkCapacity], body2[kChunkCapacity];
  unsigned char block[65535 + 2], second[65535 + 2];
  bool known[65535 + 2], second_known[65535 + 2];
  std::uint32_t first_distance[65535 + 2], second_distance[65535 + 2];
  DecodedProgram queue[kQueue];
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
  p.have_header = false;
  const std::size_t size = static_cast<std::size_t>(p.header[18] | p.header[19] << 8);
  CopyUsed used;
  const bool good = read_block(b.body1, d.body1_length, copy, copy_length, size, used);
  const TapeProblem problem = good ? TapeProblem::none : at_end ? TapeProblem::cut_short : TapeProblem::data_damaged;
  DecodedProgram* program = new_program(problem, p.program_start_us);
  if (program == nullptr) return;
  std::memcpy(program->header, p.header, kTapeHeaderSize);
  program->header_copy = p.header_copy;
  program->size = size;
  if (good) {
    std::memcpy(program->data, b.block, size);
    program->data_copy = used;
  }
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
        p.expect = Expect::body2;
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
      gather(b.body1, d.body1_length, pulses, length);
      copy_grew();
      return;
    case Expect::body2:
      gather(b.body2, d.body2_length, pulses, length);
      copy_grew();
      return;
  }
}

// ---- chunks and runs of shorts from pulses ----

void end_chunk() {
  Chunker& c = g_decoder.chunker;
  if (!c.in_chunk) return;
  c.in_chunk = false;
  if (!c.overflow) on_chunk(g_buffers.chunk, c.length);
  c.length = 0;
  c.overflow = false;
}

void append(Pulse pulse, std::uint64_t count) {
  Chunker& c = g_decoder.chunker;
  c.in_chunk = true;
  for (std::uint64_t i = 0; i < count; ++i) {
    if (c.length == kChunkCapacity) {
      c.overflow = true;
      return;
    }
    g_buffers.chunk[c.length++] = pulse;
  }
}

// A long run of shorts tells how long a short pulse is on this tape: the
// gaps are there to calibrate a loader.
constexpr std::uint64_t kCalibrationShorts = 256;

void end_short_run(double end_us) {
  Chunker& c = g_decoder.chunker;
  if (c.shorts >= kCalibrationShorts && end_us > c.shorts_start_us) {
    const double measured = (end_us - c.shorts_start_us) / static_cast<double>(c.shorts);
    if (measured > 0.5 * kShortPulseUs && measured < 2.0 * kShortPulseUs) g_decoder.halves.short_pulse_us = measured;
  }
  if (c.shorts >= kShortRunMin) {
    on_short_run(c.shorts, c.shorts_start_us);
  } else {
    for (std::uint64_t i = 0; i < c.shorts; ++i) append(static_cast<Pulse>(c.held[i]), 1);
  }
  c.shorts = 0;
}

void on_pulses(Pulse pulse, std::uint64_t count, double start_us) {
  Chunker& c = g_decoder.chunker;
  if (kind(pulse) == kShort) {
    if (c.shorts == 0) c.shorts_start_us = start_us;
    const bool was_below = c.shorts < kShortRunMin;
    // Kept as they are until the run is long enough to be one: fewer are
    // bits of a byte.
    for (std::uint64_t i = 0; i < count && c.shorts + i < kShortRunMin; ++i) c.held[c.shorts + i] = pulse;
    c.shorts += count;
    if (was_below && c.shorts >= kShortRunMin) end_chunk();  // the chunk ended where the run began
    return;
  }
  end_short_run(start_us);
  append(pulse, count);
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
  on_pulses(h.pending_class, 1, h.pending_start_us);
}

void on_half(double us, double start_us) {
  HalfSorter& h = g_decoder.halves;
  const double unit = h.short_pulse_us;
  const double half_threshold = 0.725 * unit;
  if (us < 0.2 * unit || us >= 1.6 * unit) {
    // A glitch, or no edge for a long while (silence, a dropout). A pulse
    // whose second half ran into silence is a whole pulse.
    if (us >= 1.6 * unit) {
      emit_pending_alone();
    } else {
      h.pending = false;
    }
    on_pulses(us >= 1.6 * unit ? kGone : kBad, 1, start_us);
    return;
  }
  const Pulse half_class = us < half_threshold ? kShort : kLong;
  if (!h.pending) {
    h.pending = true;
    h.pending_us = us;
    h.pending_class = half_class;
    h.pending_start_us = start_us;
    return;
  }
  const double sum = h.pending_us + us;
  const double middle = unit * (1.0 + static_cast<double>(kLongPulseUs) / kShortPulseUs) / 2;
  if (sum > 0.88 * middle && sum < 1.12 * middle) {
    // Paired the wrong way: this half starts the next pulse.
    h.pending_us = us;
    h.pending_class = half_class;
    h.pending_start_us = start_us;
    return;
  }
  h.pending = false;
  const Pulse pulse = sum < middle ? kShort : kLong;
  if (sum < 0.5 * unit || sum >= 2.6 * unit) {
    on_pulses(kBad, 1, h.pending_start_us);
    return;
  }

  // Follow the tape's speed as it wanders: inside a block, each pulse says
  // how long a short pulse is now. Elsewhere noise would lead it astray;
  // the gaps calibrate it afresh.
  const Decoder& d = g_decoder;
  const Expect expect = d.programs.expect;
  const std::size_t gathered = (expect == Expect::body1 ? d.body1_length : d.body2_length) + d.chunker.length;
  const bool in_copy = (expect == Expect::body1 || expect == Expect::body2) && gathered < d.programs.expected_pulses;
  const double estimate = pulse == kShort ? sum : sum * kShortPulseUs / kLongPulseUs;
  if (in_copy && estimate > 0.8 * unit && estimate < 1.2 * unit) {
    h.short_pulse_us += (estimate - unit) / 64;
  }
  on_pulses(pulse, 1, h.pending_start_us);
}

// ---- half pulses from samples ----

void on_edge(double at) {
  EdgeFinder& e = g_decoder.edges;
  if (e.last_edge >= 0) {
    const double start_us = e.last_edge * e.us_per_sample;
    on_half((at - e.last_edge) * e.us_per_sample, start_us);
  }
  e.last_edge = at;
}

}  // namespace

void start_decoding(double rate) {
  Decoder& d = g_decoder;
  d.edges = EdgeFinder();
  d.edges.rate = rate;
  d.edges.us_per_sample = 1e6 / rate;
  d.edges.sample_decay = std::exp(-1.0 / (0.02 * rate));  // 20 ms
  d.edges.block_decay = std::pow(d.edges.sample_decay, static_cast<double>(kBlock));
  d.halves = HalfSorter();
  d.chunker = Chunker();
  d.programs = Programs();
  d.body1_length = d.body2_length = 0;
  d.queued = d.taken = 0;
}

namespace {

// Where, before `at`, the signal (less `zero`) last crossed zero going the
// way it goes at `at`: between two samples, by their values. The search may
// go back past the block into the samples before it, and into the last
// sample of the previous call (`earlier`, at -1).
double crossing_before(const std::int32_t* samples, std::size_t at, std::int32_t zero, std::int32_t earlier) {
  const bool rising = samples[at] > zero;
  std::size_t j = at;
  while (j > 0 && (samples[j - 1] > zero) == rising) --j;
  const double before = j > 0 ? samples[j - 1] - zero : earlier - zero;
  const double after = samples[j] - zero;
  if (j == 0 && (earlier > zero) == rising) return 0;
  return static_cast<double>(j) - 1 + before / (before - after);
}

// Finds the edges in samples[start, end), all of one block, from `from`.
// Returns where it stopped: at `end`, or after an edge that made a program
// ready.
std::size_t find_edges(const std::int32_t* samples, std::size_t start, std::size_t from, std::size_t end,
                       std::int32_t zero, std::int32_t threshold) {
  EdgeFinder& e = g_decoder.edges;
  const Decoder& d = g_decoder;
  const std::int32_t high = zero + threshold, low = zero - threshold;
  std::size_t k = from;
  while (k < end && d.taken == d.queued) {
    if (e.level > 0) {
      while (k < end && samples[k] >= low) ++k;
    } else if (e.level < 0) {
      while (k < end && samples[k] <= high) ++k;
    } else {
      while (k < end && samples[k] >= low && samples[k] <= high) ++k;
    }
    if (k == end) break;
    const int was = e.level;
    e.level = samples[k] > high ? 1 : -1;
    // e.sample is the number of samples[start] in the recording.
    if (was != 0) {
      on_edge(static_cast<double>(e.sample) + crossing_before(samples, k, zero, e.last_sample) -
              static_cast<double>(start));
    }
    ++k;
  }
  return k;
}

}  // namespace

std::size_t feed_samples(const std::int32_t* samples, std::size_t count) {
  EdgeFinder& e = g_decoder.edges;
  const Decoder& d = g_decoder;
  std::size_t i = 0;
  while (i < count && d.taken == d.queued) {
    const std::size_t end = count - i < kBlock ? count : i + kBlock;
    // Three loops of one thing each, which the compiler vectorises.
    std::int64_t sum = 0;
    for (std::size_t k = i; k < end; ++k) sum += samples[k];
    std::int32_t lowest = samples[i], highest = samples[i];
    for (std::size_t k = i; k < end; ++k) lowest = std::min(lowest, samples[k]);
    for (std::size_t k = i; k < end; ++k) highest = std::max(highest, samples[k]);
    const auto zero = static_cast<std::int32_t>(sum / static_cast<std::int64_t>(end - i));
    const double peak = static_cast<double>(highest - zero > zero - lowest ? highest - zero : zero - lowest);
    const double decay = end - i == kBlock ? e.block_decay : std::pow(e.sample_decay, static_cast<double>(end - i));
    e.envelope = peak > e.envelope * decay ? peak : e.envelope * decay;
    const auto threshold = static_cast<std::int32_t>(kHysteresis * e.envelope);
    const std::size_t stop =
        find_edges(samples, i, i, end, zero, threshold > kSilenceFloor ? threshold : kSilenceFloor);
    e.sample += stop - i;
    // Sample numbers count from the recording's start: the next block's
    // edges are placed from here.
    i = stop;
  }
  if (i > 0) e.last_sample = samples[i - 1];
  return i;
}

void finish_decoding() {
  Decoder& d = g_decoder;
  emit_pending_alone();
  end_short_run(0);
  end_chunk();
  Programs& p = d.programs;
  // A recording that stops in the middle of the signal was cut short; one
  // whose signal had ended (silence, as after the last program) was not.
  const double quiet_us = (static_cast<double>(d.edges.sample) - d.edges.last_edge) * d.edges.us_per_sample;
  const bool signal_to_the_end = d.edges.last_edge < 0 || quiet_us < 3 * d.halves.short_pulse_us;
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

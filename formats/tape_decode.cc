// The decoder, in stages, each feeding the next:
//   samples -> edges (zero crossings, with hysteresis against noise)
//   -> half pulses, classed short or long by their length
//   -> pulses (a run of halves of one class is half as many pulses)
//   -> runs of shorts (gaps, marks' ends, separators) and the chunks between
//   -> programs: gap, tape mark, block, copy, for the header and the data.
#include "formats/tape_decode.h"

#include <cmath>
#include <cstring>

namespace {

enum Pulse : unsigned char { kShort = 0, kLong = 1, kBad = 2 };

// A block of 65,535 bytes and its checksum, with the long before and after.
constexpr std::size_t kChunkCapacity = 1 + 9 * (65535 + 2) + 1 + 64;
constexpr unsigned kShortRunMin = 12;  // no block holds more than 8 shorts in a row
constexpr unsigned kGapMin = 1000;     // a gap: half a second of shorts at least
constexpr std::size_t kQueue = 2;
// An edge is where the signal crosses zero, once it has gone this far (of
// its recent peak) to the other side: noise near zero makes no edges.
constexpr float kHysteresis = 0.15f;

struct EdgeFinder {
  double rate = 44100;
  float dc_in = 0, dc_out = 0, dc_keep = 0.995f;  // a DC blocker (high pass near 35 Hz)
  float envelope = 0, decay = 0.999f;
  float previous = 0;
  int level = 0;  // +1 high, -1 low, 0 not yet known
  double last_rise = -1, last_fall = -1;  // where the signal last crossed zero, in samples
  double last_edge = -1;
  std::uint64_t sample = 0;
};

struct HalfSorter {
  double short_pulse_us = kShortPulseUs;  // calibrated from the recording
  bool pending = false;                   // the first half of a pulse is at hand
  Pulse pending_class = kShort;
  double pending_us = 0, pending_start_us = 0;
};

struct Chunker {
  std::uint64_t shorts = 0;  // the current run of shorts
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
  double gap_start_us = 0;       // of the gap being read
  double program_start_us = 0;   // of the program whose header was read
  bool long_mark = false;        // the block being read is a header
  bool have_header = false;
  std::uint64_t gap_shorts = 0;  // shorts of the gap so far, noise between them passed over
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
  // Three pulse buffers: the chunk being read, and the two copies of a block.
  unsigned char chunk[kChunkCapacity];
  unsigned char body1[kChunkCapacity], body2[kChunkCapacity];
  std::size_t body1_length = 0, body2_length = 0;
  unsigned char block[65535 + 2], second[65535 + 2];
  bool known[65535 + 2], second_known[65535 + 2];
  DecodedProgram queue[kQueue];
  std::size_t queued = 0, taken = 0;
};

Decoder g_decoder;

// ---- programs from runs and chunks ----

DecodedProgram* new_program(TapeProblem problem, double at_us) {
  Decoder& d = g_decoder;
  if (d.queued - d.taken >= kQueue) return nullptr;  // cannot happen: feeding stops when one is ready
  DecodedProgram& program = d.queue[d.queued++ % kQueue];
  program.problem = problem;
  program.at_us = static_cast<std::uint64_t>(at_us);
  program.size = 0;
  d.programs.found_any = true;
  return &program;
}

// Reads one copy's bytes from its pulses: from the start while the bytes
// frame well (a long, then 8 bits), then from the end back to the damage.
void read_copy(const unsigned char* pulses, std::size_t length, bool lead, std::size_t count, unsigned char* bytes,
               bool* known) {
  std::memset(known, 0, count);
  std::size_t at = lead && length > 0 && pulses[0] == kLong ? 1 : 0;
  std::size_t front = 0;
  for (; front < count && at + 9 <= length; ++front, at += 9) {
    if (pulses[at] != kLong) break;
    unsigned value = 0;
    bool good = true;
    for (int bit = 1; bit <= 8 && good; ++bit) {
      good = pulses[at + bit] != kBad;
      value = value << 1 | pulses[at + bit];
    }
    if (!good) break;
    bytes[front] = static_cast<unsigned char>(value);
    known[front] = true;
  }
  if (front == count) return;
  // From the end: the trailing long (and silence after it) is no byte.
  std::size_t end = length;
  while (end > at && pulses[end - 1] == kBad) --end;
  if (end > at && pulses[end - 1] == kLong) --end;
  for (std::size_t back = count; back > front && end >= at + 9; --back, end -= 9) {
    const unsigned char* byte = pulses + end - 9;
    if (byte[0] != kLong) break;
    unsigned value = 0;
    bool good = true;
    for (int bit = 1; bit <= 8 && good; ++bit) {
      good = byte[bit] != kBad;
      value = value << 1 | byte[bit];
    }
    if (!good) break;
    bytes[back - 1] = static_cast<unsigned char>(value);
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

// The block of `size` bytes from the two copies' pulses, into d.block.
// Returns false when no copy, nor both together, give a matching checksum.
bool read_block(const unsigned char* first, std::size_t first_length, const unsigned char* copy,
                std::size_t copy_length, std::size_t size, CopyUsed& used) {
  Decoder& d = g_decoder;
  const std::size_t count = size + 2;
  read_copy(first, first_length, true, count, d.block, d.known);
  if (whole(d.known, count) && checksum_matches(d.block, size)) {
    used = CopyUsed::first;
    return true;
  }
  read_copy(copy, copy_length, false, count, d.second, d.second_known);
  if (whole(d.second_known, count) && checksum_matches(d.second, size)) {
    std::memcpy(d.block, d.second, count);
    used = CopyUsed::second;
    return true;
  }
  // Both damaged: each byte from a copy that read it well. Where both read
  // a byte and disagree, first the first copy's, then the second's.
  for (int prefer_second = 0; prefer_second < 2; ++prefer_second) {
    unsigned char* merged = prefer_second != 0 ? d.second : d.block;
    const unsigned char* other = prefer_second != 0 ? d.block : d.second;
    const bool* merged_known = prefer_second != 0 ? d.second_known : d.known;
    const bool* other_known = prefer_second != 0 ? d.known : d.second_known;
    bool complete = true;
    for (std::size_t i = 0; i < count && complete; ++i) {
      if (!merged_known[i]) {
        complete = other_known[i];
        merged[i] = other[i];
      }
    }
    if (complete && checksum_matches(merged, size)) {
      if (merged != d.block) std::memcpy(d.block, merged, count);
      used = CopyUsed::rebuilt;
      return true;
    }
    // The first pass wrote the second copy's bytes into holes of d.block,
    // which the second pass must not take as read: it only fills holes.
  }
  return false;
}

void finish_block() {
  Decoder& d = g_decoder;
  Programs& p = d.programs;
  const unsigned char* copy = d.body2;
  const std::size_t copy_length = d.body2_length;
  p.expect = Expect::hunt;
  p.gap_shorts = 0;
  if (p.long_mark) {
    CopyUsed used;
    if (read_block(d.body1, d.body1_length, copy, copy_length, kTapeHeaderSize, used)) {
      std::memcpy(p.header, d.block, kTapeHeaderSize);
      p.header_copy = used;
      p.have_header = true;
      p.program_start_us = p.gap_start_us;
    } else {
      new_program(TapeProblem::header_damaged, p.gap_start_us);
    }
    return;
  }
  if (!p.have_header) return;  // a data block without its header: the recording began late
  p.have_header = false;
  const std::size_t size = static_cast<std::size_t>(p.header[18] | p.header[19] << 8);
  CopyUsed used;
  const bool good = read_block(d.body1, d.body1_length, copy, copy_length, size, used);
  DecodedProgram* program = new_program(good ? TapeProblem::none : TapeProblem::data_damaged, p.program_start_us);
  if (program == nullptr) return;
  std::memcpy(program->header, p.header, kTapeHeaderSize);
  program->header_copy = p.header_copy;
  program->size = size;
  if (good) {
    std::memcpy(program->data, d.block, size);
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
        gather_shorts(d.body1, d.body1_length, count);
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
        gather_shorts(d.body2, d.body2_length, count);
        return;
      }
      finish_block();
      if (count >= kGapMin) count_gap(count, start_us);
      return;
  }
}

bool is_tape_mark(const unsigned char* pulses, std::size_t length, std::size_t& longs) {
  longs = 0;
  for (std::size_t i = 0; i < length; ++i) longs += pulses[i] == kLong;
  return length >= 8 && length <= 80 && longs * 5 >= length * 4;
}

void on_chunk(const unsigned char* pulses, std::size_t length) {
  Decoder& d = g_decoder;
  Programs& p = d.programs;
  const bool noise = length < 9;  // between runs of shorts, and in a gap
  switch (p.expect) {
    case Expect::hunt:
      if (!noise) p.gap_shorts = 0;
      return;
    case Expect::gap: {
      if (noise) return;
      p.gap_shorts = 0;
      std::size_t longs = 0;
      if (!is_tape_mark(pulses, length, longs)) {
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
      return;
    }
    case Expect::mark_end:
      if (!noise) p.expect = Expect::hunt;
      return;
    case Expect::body1: gather(d.body1, d.body1_length, pulses, length); return;
    case Expect::body2: gather(d.body2, d.body2_length, pulses, length); return;
  }
}

// ---- chunks and runs of shorts from pulses ----

void end_chunk() {
  Chunker& c = g_decoder.chunker;
  if (!c.in_chunk) return;
  c.in_chunk = false;
  if (!c.overflow) on_chunk(g_decoder.chunk, c.length);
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
    g_decoder.chunk[c.length++] = pulse;
  }
}

// A long run of shorts tells how long a short pulse is on this tape: the
// gaps are there to calibrate a loader.
constexpr std::uint64_t kCalibrationShorts = 256;

void end_short_run(double end_us) {
  Chunker& c = g_decoder.chunker;
  if (c.shorts >= kCalibrationShorts && end_us > c.shorts_start_us) {
    g_decoder.halves.short_pulse_us = (end_us - c.shorts_start_us) / static_cast<double>(c.shorts);
  }
  if (c.shorts >= kShortRunMin) {
    on_short_run(c.shorts, c.shorts_start_us);
  } else if (c.shorts > 0) {
    append(kShort, c.shorts);
  }
  c.shorts = 0;
}

void on_pulses(Pulse pulse, std::uint64_t count, double start_us) {
  Chunker& c = g_decoder.chunker;
  if (pulse == kShort) {
    if (c.shorts == 0) c.shorts_start_us = start_us;
    const bool was_below = c.shorts < kShortRunMin;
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
    on_pulses(kBad, 1, start_us);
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
  if (half_class != h.pending_class && sum > 0.88 * middle && sum < 1.12 * middle) {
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
  // Follow the tape's speed as it wanders: each pulse says how long a
  // short pulse is now.
  const double estimate = pulse == kShort ? sum : sum * kShortPulseUs / kLongPulseUs;
  if (estimate > 0.8 * unit && estimate < 1.2 * unit) h.short_pulse_us += (estimate - unit) / 64;
  on_pulses(pulse, 1, h.pending_start_us);
}

// ---- half pulses from samples ----

void on_edge(double at) {
  EdgeFinder& e = g_decoder.edges;
  if (e.last_edge >= 0) {
    const double start_us = e.last_edge * 1e6 / e.rate;
    on_half((at - e.last_edge) * 1e6 / e.rate, start_us);
  }
  e.last_edge = at;
}

}  // namespace

void start_decoding(unsigned rate) {
  Decoder& d = g_decoder;
  d.edges = EdgeFinder();
  d.edges.rate = rate;
  d.edges.dc_keep = static_cast<float>(1.0 - 2 * 3.14159265358979 * 35 / rate);
  d.edges.decay = static_cast<float>(std::exp(-1.0 / (0.02 * rate)));  // 20 ms
  d.halves = HalfSorter();
  d.chunker = Chunker();
  d.programs = Programs();
  d.body1_length = d.body2_length = 0;
  d.queued = d.taken = 0;
}

std::size_t feed_samples(const float* samples, std::size_t count) {
  EdgeFinder& e = g_decoder.edges;
  // Locals in registers for the loop; written back at the end.
  float dc_in = e.dc_in, dc_out = e.dc_out, envelope = e.envelope, previous = e.previous;
  const float keep = e.dc_keep, decay = e.decay;
  std::size_t i = 0;
  const Decoder& d = g_decoder;
  while (i < count && d.taken == d.queued) {
    const float x = samples[i];
    const float y = x - dc_in + keep * dc_out;
    dc_in = x;
    dc_out = y;
    const float magnitude = y < 0 ? -y : y;
    envelope = magnitude > envelope ? magnitude : envelope * decay;
    const float threshold = kHysteresis * envelope > 1e-4f ? kHysteresis * envelope : 1e-4f;
    const double at = static_cast<double>(e.sample + i);
    if (previous < 0 && y >= 0) e.last_rise = at - 1 + previous / (previous - y);
    if (previous > 0 && y <= 0) e.last_fall = at - 1 + previous / (previous - y);
    previous = y;
    if (e.level <= 0 && y > threshold) {
      if (e.level < 0) on_edge(e.last_rise >= 0 ? e.last_rise : at);
      e.level = 1;
    } else if (e.level >= 0 && y < -threshold) {
      if (e.level > 0) on_edge(e.last_fall >= 0 ? e.last_fall : at);
      e.level = -1;
    }
    ++i;
  }
  e.dc_in = dc_in, e.dc_out = dc_out, e.envelope = envelope, e.previous = previous;
  e.sample += i;
  return i;
}

void finish_decoding() {
  Decoder& d = g_decoder;
  emit_pending_alone();
  end_short_run(0);
  end_chunk();
  Programs& p = d.programs;
  if ((p.expect == Expect::body1 && d.body1_length > 0) || p.expect == Expect::body2) finish_block();
  const bool inside = p.have_header || p.expect == Expect::body1 || p.expect == Expect::mark_end;
  if (inside) new_program(TapeProblem::cut_short, p.have_header ? p.program_start_us : p.gap_start_us);
  p.have_header = false;
  p.expect = Expect::hunt;
  if (!p.found_any) new_program(TapeProblem::no_signal, 0);
}

const DecodedProgram* ready_program() {
  const Decoder& d = g_decoder;
  return d.taken < d.queued ? &d.queue[d.taken % kQueue] : nullptr;
}

void drop_program() {
  Decoder& d = g_decoder;
  if (d.taken < d.queued) ++d.taken;
}

bool signal_seen() { return g_decoder.programs.seen_signal; }

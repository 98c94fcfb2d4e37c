// Runs of shorts and the chunks between them to programs.
#include "tape/programs.h"

#include <cmath>
#include <cstring>

#include "tape/blocks.h"
#include "tape/runs.h"
#include "tape/signal_table.h"

namespace {

constexpr unsigned kGapMin = 1000;  // a gap: half a second of shorts at least
// Between programs, where no block is being read, a tape mark after this
// many shorts starts one: a recording begun late, or a gap cut short, may
// hold no more of its gap (a block holds at most 8 shorts in a row).
constexpr unsigned kGapFound = 100;
// A header's tape mark has 40 longs, a data block's 20, in every signal.
constexpr std::size_t kLongMarkMin = 30;

// Widths measured in samples, in whole microseconds; all 0 where none were.
PulseWidths measured_us(const LeadInWidths& w, double us_per_sample) {
  if (!w.known) return {0, 0, 0, 0};
  const auto us = [us_per_sample](double samples) { return static_cast<unsigned>(samples * us_per_sample + 0.5); };
  return {us(w.long_high), us(w.long_low), us(w.short_high), us(w.short_low)};
}

DecodedProgram* new_program(TapeDecoder& d, TapeProblem problem, double at_us) {
  Programs& p = d.programs;
  if (p.queued - p.taken >= kProgramQueue) return nullptr;  // cannot happen: feeding stops when one is ready
  DecodedProgram& program = p.queue[p.queued++ % kProgramQueue];
  program.problem = problem;
  program.at_us = static_cast<std::uint64_t>(at_us);
  program.size = 0;
  program.salvaged = false;
  program.checksum_right = false;
  program.doubtful_count = 0;
  const double now_us = static_cast<double>(d.edges.finder.sample) * d.edges.finder.us_per_sample;
  const double last_pulse_us = p.block_end_us > p.copy_from_us ? p.block_end_us : now_us;
  program.end_us = static_cast<std::uint64_t>(last_pulse_us);
  program.inverted = p.header_inverted;
  program.data_from_us = static_cast<std::uint64_t>(p.copy_from_us);
  // A block sent once (its header came without a copy) ends with the
  // program's last pulse, not where the next shorts or the end of the
  // recording come: it may be given before them, or gathered on into them
  // where it is damaged.
  const double copy_end_us = p.header_once ? last_pulse_us : now_us;
  program.data_to_us = static_cast<std::uint64_t>(p.copy_to_us > p.copy_from_us ? p.copy_to_us : copy_end_us);
  if (p.header_once && program.data_to_us > program.end_us) program.data_to_us = program.end_us;
  program.short_pulse_us = d.programs.header_short_pulse * d.edges.finder.us_per_sample;
  program.widths = measured_us(p.header_widths, d.edges.finder.us_per_sample);
  program.header_once = d.programs.header_once;
  program.block_once = d.blocks.lengths[1] == 0;
  program.copies_differ = d.blocks.differ;
  d.programs.found_any = true;
  p.last_program_us = now_us;
  return &program;
}

std::size_t data_size(TapeDecoder& d) {
  const unsigned char* header = d.programs.header;
  return static_cast<std::size_t>(header[18] | header[19] << 8);
}

// The program whose header was read, with its data block in b.bytes[0]
// unless `problem` says otherwise.
void deliver_program(TapeDecoder& d, TapeProblem problem, BlockRead data_copy) {
  Programs& p = d.programs;
  p.have_header = false;
  DecodedProgram* program = new_program(d, problem, p.program_start_us);
  if (program == nullptr) return;
  std::memcpy(program->header, p.header, kTapeHeaderSize);
  program->header_copy = p.header_copy;
  program->size = data_size(d);
  if (problem == TapeProblem::none) {
    std::memcpy(program->data, d.blocks.bytes[0], program->size);
    program->data_copy = data_copy;
  }
  if (problem == TapeProblem::data_damaged) salvage_block(d, program->size, *program);
  // Given from its first copy, before the second has passed: the program
  // ends where that copy will, after a separator of 256 shorts.
  if (problem == TapeProblem::none && data_copy == BlockRead::first_copy && !p.header_once &&
      program->end_us <= program->data_to_us) {
    const double separator_us = 256 * d.halves.short_pulse * d.edges.finder.us_per_sample;
    program->end_us = 2 * program->data_to_us - program->data_from_us + static_cast<std::uint64_t>(separator_us);
    // The next program's gap begins after that: the rest of this copy is
    // steady pulses too, after a dropout in it as much as before.
    p.last_program_us = static_cast<double>(program->end_us);
  }
}

// A data block without a header: as many bytes as its longer copy holds
// (a long before them and one after, 9 pulses a byte, the checksum last),
// read from both copies, or salvaged where they do not give its checksum.
void deliver_headerless(TapeDecoder& d, TapeProblem problem, double at_us) {
  BlockCopies& b = d.blocks;
  const std::size_t length = d.blocks.lengths[0] > d.blocks.lengths[1] ? d.blocks.lengths[0] : d.blocks.lengths[1];
  const std::size_t count = (length + 2) / 9;
  if (count < 3) return;  // no byte: noise that passed for a mark
  const std::size_t size = count - 2 < kLargestBlock ? count - 2 : kLargestBlock;
  BlockRead used;
  const bool right = read_block(d, b.copies[0], d.blocks.lengths[0], b.copies[1], d.blocks.lengths[1], size, used);
  DecodedProgram* program = new_program(d, problem, at_us);
  if (program == nullptr) return;
  // Given at the next tape mark, it ended before: with its last pulse.
  if (program->data_to_us > program->end_us) program->data_to_us = program->end_us;
  std::memset(program->header, 0, kTapeHeaderSize);
  program->size = size;
  program->checksum_right = right;
  program->data_copy = used;
  if (right) {
    std::memcpy(program->data, b.bytes[0], size);
  } else {
    if (problem == TapeProblem::only_end && b.lengths[1] == 0) {
      salvage_from_the_end(d, size, *program);
    } else {
      salvage_block(d, size, *program);
    }
  }
}

// Reads the block whose copies were gathered. `at_end`: the recording ended
// during them, so a block that cannot be read was cut short.
void finish_block(TapeDecoder& d, bool at_end = false) {
  BlockCopies& b = d.blocks;
  Programs& p = d.programs;
  const unsigned char* copy = b.copies[1];
  const std::size_t copy_length = d.blocks.lengths[1];
  p.expect = Expect::hunt;
  p.gap_shorts = 0;
  if (p.long_mark) {
    p.header_short_pulse = p.mark_short_pulse;
    p.header_widths = p.mark_widths;
    p.header_once = copy_length == 0;
    BlockRead used;
    if (read_block(d, b.copies[0], d.blocks.lengths[0], copy, copy_length, kTapeHeaderSize, used)) {
      std::memcpy(p.header, b.bytes[0], kTapeHeaderSize);
      p.header_copy = used;
      p.have_header = true;
      p.program_start_us = p.gap_start_us;
      p.header_inverted = p.mark_inverted;
    } else {
      new_program(d, at_end ? TapeProblem::cut_short : TapeProblem::header_damaged, p.gap_start_us);
      p.header_lost = true;
    }
    return;
  }
  if (!p.have_header) {
    // A data block without its header, before any program: the recording
    // began inside that program; after one, a loader's next block. Said,
    // not passed over, with its bytes. (After a program whose header was
    // damaged, that program was said already.) A block gathered after the
    // separator at the recording's start is held until the next tape mark
    // tells what it was.
    if (p.guessed_end) {
      p.guessed_end = false;
      p.end_held = true;
    } else if (!p.header_lost) {
      deliver_headerless(d, p.found_any ? TapeProblem::headerless : TapeProblem::only_end, p.gap_start_us);
    }
    return;
  }
  BlockRead used;
  const bool good = read_block(d, b.copies[0], d.blocks.lengths[0], copy, copy_length, data_size(d), used);
  deliver_program(d, good ? TapeProblem::none : at_end ? TapeProblem::cut_short : TapeProblem::data_damaged, used);
}

// A data block's first copy, read as soon as it ends: whole and with its
// checksum, it is the block, and the program is ready.
bool data_block_from_first_copy(TapeDecoder& d) {
  BlockCopies& b = d.blocks;
  Programs& p = d.programs;
  if (p.long_mark || !p.have_header) return false;
  const std::size_t size = data_size(d);
  if (!read_first_copy(d, b.copies[0], d.blocks.lengths[0], size)) return false;
  p.expect = Expect::hunt;
  p.gap_shorts = 0;
  deliver_program(d, TapeProblem::none, BlockRead::first_copy);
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
void copy_grew(TapeDecoder& d) {
  Programs& p = d.programs;
  // A block sent once (its header came without a copy): the program is
  // ready as soon as the copy is whole, before whatever follows it, which
  // may be the next program in another signal, at another speed.
  if (p.expect == Expect::first_copy && p.header_once && !p.long_mark && !p.tried_whole &&
      d.blocks.lengths[0] + 1 >= p.expected_pulses) {
    p.tried_whole = true;
    if (data_block_from_first_copy(d)) return;
  }
  const std::size_t limit = p.expected_pulses + 32;
  if (p.expect == Expect::first_copy && d.blocks.lengths[0] >= limit) {
    d.blocks.lengths[0] = limit;
    p.expect = Expect::second_copy;
  } else if (p.expect == Expect::second_copy && d.blocks.lengths[1] >= limit) {
    d.blocks.lengths[1] = limit;
    finish_block(d);
  }
}

// A gap begins (or goes on): shorts, with at most a little noise between.
// It is said to begin where this many came without noise between.
constexpr std::uint64_t kSteadyGap = 48;

void count_gap(TapeDecoder& d, std::uint64_t count, double start_us) {
  Programs& p = d.programs;
  if (p.gap_shorts == 0 || p.gap_restarts) {
    p.gap_restarts = false;
    p.steady_shorts = 0;
    // Found once the speed was: the tone it is part of began earlier.
    const double tone_us = d.chunker.tone_since * d.edges.finder.us_per_sample;
    p.gap_start_us = tone_us < start_us && tone_us >= p.last_program_us ? tone_us : start_us;
  }
  p.gap_shorts += count;
  p.steady_shorts += count;
  if (p.gap_shorts >= kGapFound) p.expect = Expect::gap;
}

// A second copy that is not needed is skipped: its edges are counted from
// the masks, not read (a machine waits for it to pass, too). All but its
// last thousand pulses, unless no long half pulse comes for a while on the
// way (kSkipQuietWords).
constexpr std::size_t kSkipFrom = 4096;    // pulses in a copy worth the trouble
constexpr std::size_t kSkipMargin = 1024;  // pulses of it read after all

void skip_second_copy(TapeDecoder& d) {
  const std::size_t pulses = d.programs.expected_pulses;
  d.hints.skip_edges = pulses > kSkipFrom ? 2 * (pulses - kSkipMargin) : 0;
  d.edges.finder.skip_quiet_words = 0;
  // A long half is at least halfway between a short's and a long's.
  d.hints.skip_long_spacing = static_cast<int>(std::ceil((1 + d.halves.long_in_shorts) / 4 * d.halves.short_pulse));
}

// Inside a copy, a run of shorts no copy holds (more than 8) but far fewer
// than a separator is noise that turned longs into shorts: the copy goes on.
constexpr std::uint64_t kSeparatorMin = 128;

// A tape mark: longs, with few others among them. After a gap (`after_gap`),
// the gap's last shorts before it, and what is left of its own shorts after
// it where noise broke them off their run, are not the mark's; inside a
// block, where bytes of 1 bits look alike, the chunk is the mark or none.
bool is_tape_mark(const unsigned char* pulses, std::size_t length, std::size_t& longs, bool after_gap) {
  longs = 0;
  std::size_t first = length, last = 0;
  for (std::size_t i = 0; i < length; ++i) {
    if (kind(pulses[i]) != kLong) continue;
    ++longs;
    if (first == length) first = i;
    last = i;
  }
  const std::size_t span = !after_gap ? length : longs == 0 ? 0 : last - first + 1;
  return length - span <= 2 * kShortRunMin && span >= 8 && span <= 80 && longs * 5 >= span * 4;
}

// Pulses of the byte form: in one of the nine places of a byte, a long in
// every byte (each byte's start), over `kBytesShown` bytes at least, and
// some 0 bits: a steady tone of longs is no block (a block's checksum, the
// count of its 1 bits, has 0 bits of its own even after bytes of FF). The
// first `kBytesBroken` bytes may break the form: a chunk begun inside a
// byte, or where the speed was only then found, has a pulse too many or
// too few there.
constexpr std::size_t kBytesShown = 8, kZeroBitsShown = 3, kBytesBroken = 2;

bool has_byte_form(const unsigned char* pulses, std::size_t length) {
  if (length < 9 * kBytesShown) return false;
  std::size_t shorts = 0;
  for (std::size_t i = 0; i < length && shorts < kZeroBitsShown; ++i) shorts += kind(pulses[i]) == kShort;
  if (shorts < kZeroBitsShown) return false;
  for (std::size_t phase = 0; phase < 9 * (kBytesBroken + 1) && length - phase >= 9 * kBytesShown; ++phase) {
    std::size_t i = phase;
    while (i < length && kind(pulses[i]) == kLong) i += 9;
    if (i >= length) return true;
  }
  return false;
}

// A chunk as long as a copy of the header, its checksum and the long after.
constexpr std::size_t kHeaderCopyPulses = 9 * (kTapeHeaderSize + 2);
bool header_sized(std::size_t length) { return length >= kHeaderCopyPulses && length <= kHeaderCopyPulses + 32; }

// A header's second copy with no tape mark before it: the shorts of the
// separator, then a chunk as long as a copy of the header, the mark and the
// first copy lost (a recording begun inside them, or a dropout over them;
// what a dropout leaves of the first copy, mostly 0 bits, passes for noise
// in the gap, which then runs on into the separator). Where it reads with
// its checksum, the header is that second copy.
bool header_copy_after_separator(TapeDecoder& d, const unsigned char* pulses, std::size_t length) {
  BlockCopies& b = d.blocks;
  Programs& p = d.programs;
  if (p.have_header || p.gap_shorts < kSeparatorMin || !header_sized(length)) return false;
  read_copy(pulses, length, false, kTapeHeaderSize + 2, b.bytes[0], b.known[0]);
  if (!whole(b.known[0], kTapeHeaderSize + 2) || !checksum_matches(b.bytes[0], kTapeHeaderSize)) return false;
  std::memcpy(p.header, b.bytes[0], kTapeHeaderSize);
  // After a separator, the bytes before it were its first copy, not the
  // end of a program begun before the recording.
  if (p.gap_shorts < kGapMin) p.began_inside = false;
  p.header_copy = BlockRead::second_copy;
  p.have_header = true;
  p.program_start_us = p.gap_start_us;
  p.header_short_pulse = d.halves.short_pulse;
  p.header_widths = LeadInWidths();  // no lead-in was seen
  p.header_once = false;
  p.gap_shorts = 0;
  p.expect = Expect::hunt;
  return true;
}

// A copy found with no tape mark before it, after the gap's shorts: copy
// `index` (0 or 1) of a block of `expected` pulses, from `pulses`.
void begin_copy_without_mark(TapeDecoder& d, std::size_t expected, int index, const unsigned char* pulses,
                             std::size_t length) {
  Programs& p = d.programs;
  p.long_mark = false;
  p.tried_whole = false;
  p.expected_pulses = expected;
  p.copy_from_us =
      p.gap_start_us + static_cast<double>(p.gap_shorts) * d.halves.short_pulse * d.edges.finder.us_per_sample;
  p.gap_shorts = 0;
  d.blocks.lengths[0] = d.blocks.lengths[1] = 0;
  p.expect = index == 0 ? Expect::first_copy : Expect::second_copy;
  gather(d.blocks.copies[index], d.blocks.lengths[index], pulses, length);
}

// A recording begun inside the first program's data block: the shorts of
// the separator, then a chunk of bytes that is no tape mark, the block's
// second copy. It is gathered as a block of its own, without a header,
// which the next gap ends: that program's end, where the next tape mark is
// a header's. Where it is a data block's, the block gathered was that
// program's header, damaged, and the data block is the program's end.
bool data_copy_after_separator(TapeDecoder& d, const unsigned char* pulses, std::size_t length) {
  Programs& p = d.programs;
  if (p.have_header || p.gap_shorts < kGapFound || p.gap_shorts >= kGapMin || !has_byte_form(pulses, length)) {
    return false;
  }
  p.header_lost = false;
  p.guessed_end = true;
  p.end_at_us = p.gap_start_us;
  p.copy_to_us = 0;
  begin_copy_without_mark(d, kChunkCapacity, 0, pulses, length);
  return true;
}

// A data block's copy with no tape mark before it (a dropout took the mark,
// and maybe the first copy): a chunk as long as a copy of the block the
// header waits for, after the shorts of a gap (its first copy) or of a
// separator (its second). The next run of shorts ends it.
bool data_copy_without_mark(TapeDecoder& d, const unsigned char* pulses, std::size_t length) {
  Programs& p = d.programs;
  if (!p.have_header || p.gap_shorts < kSeparatorMin) return false;
  const std::size_t copy = 9 * (data_size(d) + 2);
  if (length < copy || length > copy + 32) return false;
  p.copy_to_us = p.block_end_us = d.chunker.chunk_end * d.edges.finder.us_per_sample;
  begin_copy_without_mark(d, copy + 2, p.gap_shorts < kGapMin ? 1 : 0, pulses, length);
  copy_grew(d);
  return true;
}

void runs_to_programs(TapeDecoder& d, std::uint64_t count, double start_us) {
  BlockCopies& b = d.blocks;
  Programs& p = d.programs;
  switch (p.expect) {
    case Expect::hunt:
    case Expect::gap: count_gap(d, count, start_us); return;
    case Expect::mark_end:
      // The shorts after the mark have shown a short's halves.
      if (p.long_mark) p.mark_widths = d.halves.lead_in;
      p.gap_shorts = 0;
      p.expect = count >= kGapMin ? Expect::hunt : Expect::first_copy;
      if (p.expect == Expect::hunt) count_gap(d, count, start_us);
      p.copy_from_us = start_us + static_cast<double>(count) * d.halves.short_pulse * d.edges.finder.us_per_sample;
      p.copy_to_us = 0;
      return;
    case Expect::first_copy:
      if (d.blocks.lengths[0] == 0) return;
      if (count < kSeparatorMin) {
        gather_shorts(b.copies[0], d.blocks.lengths[0], count);
        copy_grew(d);
      } else if (count < kGapMin) {
        p.copy_to_us = start_us;
        // A long block is given from its first copy, and its second passed
        // over (reading it would cost a third of the whole reading); a
        // short one waits for its copy, to be compared.
        if (p.expected_pulses > kSkipFrom && data_block_from_first_copy(d)) {
          skip_second_copy(d);
        } else {
          p.expect = Expect::second_copy;
          p.run_before_copy = count;  // a separator, or a gap cut short: the next chunk tells
          p.run_before_copy_us = start_us;
        }
      } else {
        finish_block(d);  // no copy: the first alone
        count_gap(d, count, start_us);
      }
      return;
    case Expect::second_copy:
      // Before the copy's first long, what was gathered was noise in the
      // separator (a dropout), and these shorts are the rest of it: kept,
      // they would end the copy before it began, or push its end past its
      // length.
      if (count < kGapMin && std::memchr(b.copies[1], kLong, d.blocks.lengths[1]) == nullptr) d.blocks.lengths[1] = 0;
      if (d.blocks.lengths[1] == 0) {
        if (count >= kGapMin) {
          finish_block(d);
          count_gap(d, count, start_us);
        }
        return;
      }
      if (count < kSeparatorMin) {
        gather_shorts(b.copies[1], d.blocks.lengths[1], count);
        copy_grew(d);
        return;
      }
      finish_block(d);
      if (count >= kGapFound) count_gap(d, count, start_us);
      return;
  }
}

// A tape mark after a gap, of `longs` longs: a header's or a data block's.
// Its copies are gathered next, after the mark's end.
void mark_after_gap(TapeDecoder& d, std::size_t longs) {
  Programs& p = d.programs;
  p.seen_signal = true;
  p.long_mark = longs >= kLongMarkMin;
  if (p.long_mark) {
    p.header_lost = false;
    p.mark_short_pulse = d.halves.short_pulse;
    // The middle of the first half of its last long: high in a recording
    // as written, low in an inverted one.
    p.mark_inverted = level_at(d.edges, d.chunker.last_before_run + 0.45 * d.halves.short_pulse) < 0;
  }
  if (p.long_mark && p.have_header) {  // a new program: the last one had no data
    p.have_header = false;
    new_program(d, TapeProblem::no_data_block, p.program_start_us);
  }
  if (p.end_held) {  // see data_copy_after_separator
    p.end_held = false;
    if (p.long_mark) deliver_headerless(d, TapeProblem::only_end, p.end_at_us);
  }
  // Bytes came before the first program's header: the recording began
  // inside a program, of which nothing else came.
  if (p.long_mark && p.began_inside && !p.found_any) new_program(d, TapeProblem::only_end, 0);
  p.expect = Expect::mark_end;
  p.tried_whole = false;
  d.blocks.lengths[0] = d.blocks.lengths[1] = 0;
  // A copy: a long before it (in most signals), each byte a long and 8
  // bits, the checksum, a long after it.
  p.expected_pulses = p.long_mark     ? 9 * (kTapeHeaderSize + 2) + 2
                      : p.have_header ? 9 * (static_cast<std::size_t>(p.header[18] | p.header[19] << 8) + 2) + 2
                                      : kChunkCapacity;
}

// After a silence in the first copy, pulses that would take it past its
// length are the second copy's: the silence took the first copy's end, the
// separator and the second copy's start.
bool second_copy_after_dropout(TapeDecoder& d, std::size_t length) {
  const BlockCopies& b = d.blocks;
  const std::size_t gathered = b.lengths[0];
  // The silence may be followed by what the dropout left of the separator.
  if (gathered == 0 || std::memchr(b.copies[0], kGone, gathered) == nullptr) return false;
  if (gathered + length <= d.programs.expected_pulses + 32) return false;
  d.programs.expect = Expect::second_copy;
  return true;
}

// Inside a copy, the chunk is the copy's (most of it: a copy's chunks are
// seldom broken by runs of shorts). Returns false where a tape mark came
// instead of a second copy: the block came once, and the mark is the next
// block's, read on as one after a gap.
bool chunk_to_copy(TapeDecoder& d, const unsigned char* pulses, std::size_t length) {
  BlockCopies& b = d.blocks;
  Programs& p = d.programs;
  p.block_end_us = d.chunker.chunk_end * d.edges.finder.us_per_sample;
  if (p.expect == Expect::first_copy) {
    if (second_copy_after_dropout(d, length)) {
      // Its start was lost: a silence before it makes it read from its end.
      const auto gone = static_cast<unsigned char>(kGone);
      gather(b.copies[1], b.lengths[1], &gone, 1);
      gather(b.copies[1], b.lengths[1], pulses, length);
    } else {
      gather(b.copies[0], b.lengths[0], pulses, length);
    }
    copy_grew(d);
    return true;
  }
  std::size_t longs = 0;
  if (b.lengths[1] > 0 || !is_tape_mark(pulses, length, longs, false)) {
    gather(b.copies[1], b.lengths[1], pulses, length);
    // A second copy whole when a silence comes has ended: what follows may
    // be another signal (a turbo program after its loader), whose pulses
    // would only be taken for more of this copy.
    if (kind(pulses[length - 1]) == kGone && b.lengths[1] >= p.expected_pulses) {
      finish_block(d);
      return true;
    }
    copy_grew(d);
    return true;
  }
  // The shorts before the mark were a gap cut short, not a separator.
  finish_block(d);
  count_gap(d, p.run_before_copy, p.run_before_copy_us);
  return false;
}

void chunk_to_programs(TapeDecoder& d, const unsigned char* pulses, std::size_t length) {
  Programs& p = d.programs;
  if ((p.expect == Expect::first_copy || p.expect == Expect::second_copy) && chunk_to_copy(d, pulses, length)) return;
  const bool noise = length < 9;  // between runs of shorts
  std::size_t longs = 0;
  const bool mark = is_tape_mark(pulses, length, longs, true);
  // Noise in a gap turns some of its shorts into longs or nothing: what is
  // not a mark, and mostly shorts or short, leaves the gap going on.
  const bool gap_noise = !mark && (length < 24 || longs * 10 <= length * 4);
  switch (p.expect) {
    case Expect::hunt:
      if (!p.seen_signal && !mark && has_byte_form(pulses, length)) p.began_inside = true;
      if (!gap_noise) p.gap_shorts = 0;
      // Noise before the gap is steady: hiss makes a few shorts in a row
      // now and then, and the gap begins after the last of them.
      if (p.steady_shorts < kSteadyGap) p.gap_restarts = true;
      return;
    case Expect::gap:
      // A header's second copy after its separator, the mark and first copy
      // lost (a recording begun there, or a dropout); a data block's second
      // copy only where the recording began inside the block.
      if (header_copy_after_separator(d, pulses, length) || data_copy_without_mark(d, pulses, length) ||
          (!p.found_any && data_copy_after_separator(d, pulses, length))) {
        return;
      }
      // Bytes after too few shorts for a separator, before any tape mark:
      // the recording began there (bytes pass for noise in a gap below).
      if (!p.seen_signal && !mark && has_byte_form(pulses, length)) p.began_inside = true;
      if (noise || gap_noise) return;
      p.gap_shorts = 0;
      if (mark) {
        mark_after_gap(d, longs);
      } else {
        p.expect = Expect::hunt;
      }
      return;
    case Expect::mark_end:
      if (noise) return;
      // The mark's shorts broke off into pulses of no block: a header's
      // mark after a gap was a program all the same, which is said.
      if (p.long_mark) {
        new_program(d, TapeProblem::header_damaged, p.gap_start_us);
        p.header_lost = true;
      }
      p.expect = Expect::hunt;
      return;
    case Expect::first_copy:
    case Expect::second_copy: return;
  }
}

// How many pulses the chunk may hold for the speed to be followed: up to
// the end of the copy being read, if one is.
void set_speed_following(TapeDecoder& d) {
  const Expect expect = d.programs.expect;
  const std::size_t body = expect == Expect::first_copy ? d.blocks.lengths[0] : d.blocks.lengths[1];
  const bool in_copy = expect == Expect::first_copy || expect == Expect::second_copy;
  d.hints.follow_speed_until = in_copy && d.programs.expected_pulses > body ? d.programs.expected_pulses - body : 0;
  d.hints.length_unknown = in_copy && d.programs.expected_pulses == kChunkCapacity;
}

}  // namespace

void on_short_run(TapeDecoder& d, std::uint64_t count, double start_us) {
  runs_to_programs(d, count, start_us);
  set_speed_following(d);
}

void on_chunk(TapeDecoder& d, const unsigned char* pulses, std::size_t length) {
  chunk_to_programs(d, pulses, length);
  set_speed_following(d);
}

void finish_programs(TapeDecoder& d, bool signal_to_the_end) {
  Programs& p = d.programs;
  if ((p.expect == Expect::first_copy && d.blocks.lengths[0] > 0) || p.expect == Expect::second_copy)
    finish_block(d, signal_to_the_end);
  const bool inside = p.have_header || p.expect == Expect::first_copy || p.expect == Expect::mark_end;
  if (inside) new_program(d, TapeProblem::cut_short, p.have_header ? p.program_start_us : p.gap_start_us);
  p.have_header = false;
  p.expect = Expect::hunt;
  if (p.end_held) deliver_headerless(d, TapeProblem::only_end, p.end_at_us);
  p.end_held = false;
  if (!p.found_any) new_program(d, p.began_inside ? TapeProblem::only_end : TapeProblem::no_signal, 0);
  set_speed_following(d);
}

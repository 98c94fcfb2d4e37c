// A copy's pulses to bytes, and two copies to a block.
#include "tape/blocks.h"

#include <cstring>

#include "tape/signal_table.h"

namespace {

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

// Reads the bytes before `count` back from the copy's end, the last of them
// first, down to byte `index` or to pulse `stop`, as far as they frame.
void read_back(const unsigned char* pulses, std::size_t length, std::size_t stop, std::size_t index, std::size_t count,
               unsigned char* bytes, bool* known) {
  // The trailing long (and silence after it) is no byte.
  std::size_t end = length;
  while (end > stop && kind(pulses[end - 1]) >= kBad) --end;
  if (end > stop && kind(pulses[end - 1]) == kLong) --end;
  for (std::size_t back = count; back > index && end >= stop + 9; --back, end -= 9) {
    if (!byte_at(pulses, length, end - 9, bytes[back - 1])) break;
    known[back - 1] = true;
  }
}

}  // namespace

// Reads one copy's bytes from its pulses. From the start: where a byte does
// not frame (a pulse misread, lost or added), it is left unknown and the
// reading steps back in where the next bytes frame again, a few pulses on.
// Then from the end back, for what a longer dropout left behind.
void read_copy(const unsigned char* pulses, std::size_t length, bool lead, std::size_t count, unsigned char* bytes,
               bool* known) {
  std::memset(known, 0, count);
  // The long before the first byte, where the signal has one: its bytes
  // frame after it, and not from it.
  std::size_t at = lead && length > 0 && kind(pulses[0]) == kLong ? 1 : 0;
  if (at == 1 && !in_step(pulses, length, 1) && in_step(pulses, length, 0)) at = 0;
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
  if (index < count) read_back(pulses, length, last_known_end, index, count, bytes, known);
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

namespace {

// A byte read this near (in bytes) to its copy's damage, where the other
// copy read it otherwise, gives way to the other copy's.
constexpr std::uint32_t kBeside = 2;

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
bool rebuild(TapeDecoder& d, std::size_t size) {
  BlockCopies& b = d.blocks;
  const std::size_t count = size + 2;
  distances_to_holes(b.known[0], count, b.distance[0]);
  distances_to_holes(b.known[1], count, b.distance[1]);
  for (std::size_t i = 0; i < count; ++i) {
    if (!b.known[0][i]) {
      if (!b.known[1][i]) return false;
      b.bytes[0][i] = b.bytes[1][i];
    } else if (b.known[1][i] && b.bytes[1][i] != b.bytes[0][i]) {
      const std::uint32_t first = b.distance[0][i], second = b.distance[1][i];
      if (first <= kBeside && second > kBeside) {
        b.bytes[0][i] = b.bytes[1][i];
      } else if (!(second <= kBeside && first > kBeside)) {
        return false;
      }
    }
  }
  return checksum_matches(b.bytes[0], size);
}

// Where a second copy was gathered beside a first that read: whether the
// two say otherwise, the first's checksum right yet its bits flipped both
// ways (which the count of ones cannot tell). The copy too read whole with
// its checksum, any byte that differs; read with holes (a dropout, noise),
// a byte it read well away from them (a dropout's edges misread bytes
// beside it). A copy read whole with a wrong checksum, a bit misread
// somewhere, says nothing: the first stands.
bool copies_differ(BlockCopies& b, const unsigned char* copy, std::size_t copy_length, std::size_t size) {
  const std::size_t count = size + 2;
  if (copy_length == 0) return false;
  read_copy(copy, copy_length, false, count, b.bytes[1], b.known[1]);
  const bool copy_whole = whole(b.known[1], count);
  if (copy_whole && !checksum_matches(b.bytes[1], size)) return false;
  distances_to_holes(b.known[0], count, b.distance[0]);
  distances_to_holes(b.known[1], count, b.distance[1]);
  for (std::size_t i = 0; i < count; ++i) {
    const bool sure = b.known[1][i] && (copy_whole || b.distance[1][i] > kBeside);
    if (sure && b.bytes[1][i] != b.bytes[0][i]) b.differ = true;
  }
  return b.differ;
}

}  // namespace

bool read_first_copy(TapeDecoder& d, const unsigned char* pulses, std::size_t length, std::size_t size) {
  BlockCopies& b = d.blocks;
  const std::size_t count = size + 2;
  read_copy(pulses, length, true, count, b.bytes[0], b.known[0]);
  if (whole(b.known[0], count) && checksum_matches(b.bytes[0], size)) return true;
  // A block with no long before it (the B series' signal) whose first
  // bytes all begin with a 1 frames from its second pulse as well as from
  // its first: 8 such bytes pass for the long and bytes. Only the checksum
  // tells; the reading with the long stays where neither gives it.
  if (length == 0 || kind(pulses[0]) != kLong) return false;
  read_copy(pulses, length, false, count, b.bytes[1], b.known[1]);
  if (!whole(b.known[1], count) || !checksum_matches(b.bytes[1], size)) return false;
  std::memcpy(b.bytes[0], b.bytes[1], count);
  std::memcpy(b.known[0], b.known[1], count);
  return true;
}

// The block of `size` bytes from the two copies' pulses, into b.bytes[0].
// Returns false when no copy, nor both together, give a matching checksum.
bool read_block(TapeDecoder& d, const unsigned char* first, std::size_t first_length, const unsigned char* copy,
                std::size_t copy_length, std::size_t size, BlockRead& used) {
  BlockCopies& b = d.blocks;
  const std::size_t count = size + 2;
  b.differ = false;
  if (read_first_copy(d, first, first_length, size)) {
    used = BlockRead::first_copy;
    return !copies_differ(b, copy, copy_length, size);
  }
  read_copy(copy, copy_length, false, count, b.bytes[1], b.known[1]);
  if (whole(b.known[1], count) && checksum_matches(b.bytes[1], size)) {
    std::memcpy(b.bytes[0], b.bytes[1], count);
    used = BlockRead::second_copy;
    return true;
  }
  used = BlockRead::rebuilt;
  return rebuild(d, size);
}

namespace {

void add_doubtful(DecodedProgram& program, std::uint32_t at) {
  if (program.doubtful_count > 0) {
    ByteRange& last = program.doubtful[program.doubtful_count - 1];
    if (last.end == at || program.doubtful_count == kDoubtfulRanges) {
      last.end = at + 1;
      return;
    }
  }
  program.doubtful[program.doubtful_count++] = {at, at + 1};
}

}  // namespace

void salvage_block(TapeDecoder& d, std::size_t size, DecodedProgram& program) {
  BlockCopies& b = d.blocks;
  program.doubtful_count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const bool first = b.known[0][i], second = b.known[1][i];
    const auto at = static_cast<std::uint32_t>(i);
    if (first && second && b.bytes[0][i] != b.bytes[1][i]) {
      const bool second_likelier = b.distance[0][i] <= kBeside && b.distance[1][i] > kBeside;
      program.data[i] = second_likelier ? b.bytes[1][i] : b.bytes[0][i];
      add_doubtful(program, at);
    } else if (first || second) {
      program.data[i] = first ? b.bytes[0][i] : b.bytes[1][i];
    } else {
      program.data[i] = 0;
      add_doubtful(program, at);
    }
  }
  if (program.doubtful_count == 0) {
    program.doubtful[0] = {0, static_cast<std::uint32_t>(size)};
    program.doubtful_count = 1;
  }
  program.salvaged = true;
}

void salvage_from_the_end(TapeDecoder& d, std::size_t size, DecodedProgram& program) {
  BlockCopies& b = d.blocks;
  const std::size_t count = size + 2;
  // The reading from the start, in b.bytes[0], fills what the one from the
  // end leaves, as doubtful.
  std::memcpy(b.bytes[1], b.bytes[0], count);
  std::memcpy(b.known[1], b.known[0], count);
  std::memset(b.known[0], 0, count);
  read_back(b.copies[0], d.blocks.lengths[0], 0, 0, count, b.bytes[0], b.known[0]);
  program.doubtful_count = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (b.known[0][i]) {
      program.data[i] = b.bytes[0][i];
      continue;
    }
    program.data[i] = b.known[1][i] ? b.bytes[1][i] : 0;
    add_doubtful(program, static_cast<std::uint32_t>(i));
  }
  // All of them framing from the end: the block's whole end was recorded,
  // none is doubtful (its start, and so its checksum, is not known).
  program.salvaged = true;
}

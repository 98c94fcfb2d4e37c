// WAV samples to the levels of a tape input.
#include "machines/tape_levels.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Goes from the last byte to the first, so p[0] ends up lowest: 44 AC 00 00 gives AC44h, 44100.
unsigned little(const unsigned char* p, int bytes) {
  unsigned value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// Zero bits means that no fmt chunk has been read yet; find_data tests for it when it meets the
// data chunk.
struct Format {
  unsigned channels = 0, rate = 0, bits = 0;
};

// Finds the fmt and data chunks; leaves the file at the data's first byte.
bool find_data(std::FILE* file, Format& format, std::uint64_t& data_bytes, std::string& error) {
  unsigned char head[12];
  if (std::fread(head, 1, 12, file) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
      std::memcmp(head + 8, "WAVE", 4) != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  unsigned char chunk[8];
  while (std::fread(chunk, 1, 8, file) == 8) {
    const unsigned size = little(chunk + 4, 4);
    if (std::memcmp(chunk, "data", 4) == 0) {
      data_bytes = size;
      return format.bits != 0;
    }
    // A chunk of odd size is followed by a pad byte that its size leaves out: 5 bytes take 6.
    // Unread, it would put the next chunk's header one byte off.
    std::vector<unsigned char> body(size + (size & 1));
    if (std::fread(body.data(), 1, body.size(), file) != body.size()) break;
    if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
      const unsigned tag = little(body.data(), 2);
      format.channels = little(body.data() + 2, 2);
      format.rate = little(body.data() + 4, 4);
      format.bits = little(body.data() + 14, 2);
      if ((tag != 1 && tag != 0xFFFE) || (format.bits != 8 && format.bits != 16) || format.channels == 0) {
        error = "not 8- or 16-bit PCM";
        return false;
      }
    }
  }
  error = "no fmt or data chunk";
  return false;
}

}  // namespace

bool read_tape_levels(const std::string& path, TapeLevels& levels, std::string& error) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) {
    error = "cannot open " + path;
    return false;
  }
  Format format;
  std::uint64_t data_bytes = 0;
  if (!find_data(file.get(), format, data_bytes, error)) return false;
  const unsigned frame = format.channels * format.bits / 8;
  // A tenth of full scale, rounded up: 12.8 of 128, 3276.8 of 32768.
  const int threshold = format.bits == 8 ? 13 : 3277;
  levels = TapeLevels();
  levels.rate = format.rate;
  bool high = false;
  std::vector<unsigned char> buffer(65536 * frame);
  std::uint64_t sample = 0;
  // A RIFF size of 0 or too large, as streaming writers leave it: to the end.
  if (data_bytes == 0) data_bytes = ~std::uint64_t{0};
  while (data_bytes >= frame) {
    // Whole frames only, so that no frame is split between two reads.
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), data_bytes / frame * frame));
    const std::size_t got = std::fread(buffer.data(), 1, want, file.get()) / frame;
    for (std::size_t i = 0; i < got; ++i, ++sample) {
      const unsigned char* p = buffer.data() + i * frame;
      // 8-bit samples are unsigned around 128; 16-bit ones are signed, so FFFFh becomes -1.
      const int value = format.bits == 8 ? p[0] - 128 : static_cast<short>(little(p, 2));
      // At 16 bits, 4000 turns the level high, -3000 leaves it so, and -3278 turns it low. Changes
      // thus alternate, with rises at even indexes.
      if (high ? value < -threshold : value > threshold) {
        high = !high;
        levels.changes.push_back(sample);
      }
    }
    if (got * frame < want || got == 0) break;
    data_bytes -= got * frame;
  }
  levels.samples = sample;
  return true;
}

// The cursor's `next` counts the changes up to `sample`, and an odd count is high. With changes at
// 100 and 250, sample 100 gives 1, high; sample 250 gives 2, low. The cursor never moves back.
bool level_at(LevelCursor& cursor, std::uint64_t sample) {
  const std::vector<std::uint64_t>& changes = cursor.tape->changes;
  while (cursor.next < changes.size() && changes[cursor.next] <= sample) ++cursor.next;
  return cursor.next % 2 == 1;
}

// Uses the cursor as level_at left it. After a fall, the rise is one entry earlier: `next` 2 gives
// changes[0].
std::uint64_t last_rise(const LevelCursor& cursor) {
  if (cursor.next == 0) return 0;
  const std::size_t last = cursor.next - 1;
  return cursor.tape->changes[last % 2 == 0 ? last : last - 1];
}

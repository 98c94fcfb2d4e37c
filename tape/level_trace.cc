/*
 * Keeps a level curve of fixed size by halving its time resolution whenever it fills. Levels enter
 * through add_block_level, which gathers shortened blocks into whole ones, then add_whole_block
 * opens a point or widens the last one. Only the first `points` entries hold levels.
 */
#include "tape/level_trace.h"

#include <cstring>

void start_trace(LevelTrace& t, double us_per_block) {
  t.us_per_block = us_per_block;
  t.blocks_per_point = 1;
  t.blocks_in_point = 0;
  t.points = 0;
  t.parts_per_block = 1;
  t.parts_in_block = 0;
  std::memset(t.widths, 0, sizeof t.widths);
}

namespace {

// Adds one of the trace's blocks.
void add_whole_block(LevelTrace& t, std::int32_t loudest, std::int32_t quietest) {
  const auto clip = [](std::int32_t v) { return static_cast<std::int16_t>(v > 32767 ? 32767 : v < 0 ? 0 : v); };
  if (t.blocks_in_point == 0) {
    if (t.points == kTracePoints) {
      // Full: each two points become one, covering twice the time.
      for (std::size_t i = 0; i < kTracePoints / 2; ++i) {
        // Merging in place works because entries 2 * i and up are still unwritten when point i is
        // stored.
        t.loudest[i] = t.loudest[2 * i] > t.loudest[2 * i + 1] ? t.loudest[2 * i] : t.loudest[2 * i + 1];
        t.quietest[i] = t.quietest[2 * i] < t.quietest[2 * i + 1] ? t.quietest[2 * i] : t.quietest[2 * i + 1];
      }
      t.points = kTracePoints / 2;
      // From 4096 points of 1 block, 2048 points of 2 remain; the block in hand opens point 2048
      // and the next joins it.
      t.blocks_per_point *= 2;
    }
    t.loudest[t.points] = clip(loudest);
    t.quietest[t.points] = clip(quietest);
    ++t.points;
  } else {
    std::int16_t& high = t.loudest[t.points - 1];
    std::int16_t& low = t.quietest[t.points - 1];
    if (clip(loudest) > high) high = clip(loudest);
    if (clip(quietest) < low) low = clip(quietest);
  }
  t.blocks_in_point = (t.blocks_in_point + 1) % t.blocks_per_point;
}

}  // namespace

void add_block_level(LevelTrace& t, std::int32_t loudest, std::int32_t quietest) {
  if (t.parts_per_block == 1) {
    add_whole_block(t, loudest, quietest);
    return;
  }
  // The first part overwrites the previous block's leftovers, so they need no reset.
  if (t.parts_in_block == 0 || loudest > t.part_loudest) t.part_loudest = loudest;
  if (t.parts_in_block == 0 || quietest < t.part_quietest) t.part_quietest = quietest;
  if (++t.parts_in_block < t.parts_per_block) return;
  t.parts_in_block = 0;
  add_whole_block(t, t.part_loudest, t.part_quietest);
}

void divide_trace_blocks(LevelTrace& t, std::uint32_t parts) {
  t.parts_per_block = parts;
  // Parts gathered under the old division are dropped.
  t.parts_in_block = 0;
}

double trace_point_us(const LevelTrace& t, std::size_t i) {
  return static_cast<double>(i) * t.blocks_per_point * t.us_per_block;
}

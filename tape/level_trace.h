// Blocks' levels and pulses' widths in, a recording's picture out: its
// level over time (each point the loudest and the quietest word of the
// blocks it covers) and how the pulses' lengths spread. Filled by the
// decoder where its caller asks (a report, a plot); a fixed size whatever
// the recording's length: points merge in pairs when full.
#ifndef TAPE_LEVEL_TRACE_H_
#define TAPE_LEVEL_TRACE_H_

#include <cstddef>
#include <cstdint>

constexpr std::size_t kTracePoints = 4096;
// Pulse widths in short pulses, in bins of a twentieth, up to 3.2.
constexpr std::size_t kWidthBins = 64;
constexpr double kWidthBinsPerShort = 20;

struct LevelTrace {
  double us_per_block = 0;
  std::uint32_t blocks_per_point = 1, blocks_in_point = 0;
  // Where the decoder's rate rose (a turbo signal), its blocks are shorter:
  // this many of them make one of the trace's, merged before they count.
  std::uint32_t parts_per_block = 1, parts_in_block = 0;
  std::int32_t part_loudest = 0, part_quietest = 0;
  std::size_t points = 0;
  std::int16_t loudest[kTracePoints], quietest[kTracePoints];  // peaks from the zero, of full scale 32767
  std::uint32_t widths[kWidthBins];
};

void start_trace(LevelTrace& trace, double us_per_block);

// A block's loudest and quietest words' peaks.
void add_block_level(LevelTrace& trace, std::int32_t loudest, std::int32_t quietest);

// From the next block on, the decoder's blocks last 1/`parts` of the
// trace's (a power of two, the times its rate is the first one): that many
// make one.
void divide_trace_blocks(LevelTrace& trace, std::uint32_t parts);

// A pulse of `width` short pulses.
inline void add_pulse_width(LevelTrace& trace, double width) {
  const auto bin = static_cast<std::size_t>(width * kWidthBinsPerShort);
  ++trace.widths[bin < kWidthBins ? bin : kWidthBins - 1];
}

// Where point `i` starts, in microseconds.
double trace_point_us(const LevelTrace& trace, std::size_t i);

#endif  // TAPE_LEVEL_TRACE_H_

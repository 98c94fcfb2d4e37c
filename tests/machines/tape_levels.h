// A WAV as the machine's tape input sees it: the level, high or low, of each
// sample, kept as the samples where it changes.
#ifndef TESTS_MACHINES_TAPE_LEVELS_H_
#define TESTS_MACHINES_TAPE_LEVELS_H_

#include <cstdint>
#include <string>
#include <vector>

struct TapeLevels {
  unsigned rate = 0;
  std::uint64_t samples = 0;
  std::vector<std::uint64_t> changes;  // the samples where the level changes; it starts low
};

// Reads a PCM WAV of 8 or 16 bits, its first channel: high above a tenth of
// full scale, low below minus a tenth, else as before (a comparator's
// hysteresis). False, with `error` set, when the file is not such a WAV.
bool read_tape_levels(const std::string& path, TapeLevels& levels, std::string& error);

// Follows a recording's level as time goes forward.
struct LevelCursor {
  const TapeLevels* tape;
  std::size_t next;  // the first change after the sample last asked for
};

// The level at `sample`, no earlier than the sample last asked for.
bool level_at(LevelCursor& cursor, std::uint64_t sample);

// The sample of the last rising edge at or before the one last asked for
// (0 when there is none).
std::uint64_t last_rise(const LevelCursor& cursor);

#endif  // TESTS_MACHINES_TAPE_LEVELS_H_

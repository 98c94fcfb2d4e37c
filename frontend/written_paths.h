// The outputs one run has written, so that a second input whose output
// would land on the same path is refused instead of replacing the first's.
#ifndef FRONTEND_WRITTEN_PATHS_H_
#define FRONTEND_WRITTEN_PATHS_H_

#include <cstddef>
#include <cstdint>

// The paths as 64-bit hashes in an open-addressing table (0: an empty slot),
// made at the first path noted.
struct WrittenPaths {
  std::uint64_t* slots = nullptr;
  std::size_t capacity = 0, used = 0;
};

// True when `path` was noted in `written`.
bool written_before(const WrittenPaths& written, const char* path);

// Notes that the run wrote `path`.
void note_written(WrittenPaths& written, const char* path);

// Lets go of the table; `written` is empty again.
void forget_written(WrittenPaths& written);

#endif  // FRONTEND_WRITTEN_PATHS_H_

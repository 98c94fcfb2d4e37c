// The outputs one run has written, so that a second input whose output
// would land on the same path is refused instead of replacing the first's.
#ifndef FRONTEND_WRITTEN_PATHS_H_
#define FRONTEND_WRITTEN_PATHS_H_

// True when `path` was noted in this run.
bool written_before(const char* path);

// Notes that this run wrote `path`.
void note_written(const char* path);

#endif  // FRONTEND_WRITTEN_PATHS_H_

// The next windows of a file read mapped, mapped by worker threads while
// the last one is read, and the old windows let go of there too: the
// system's work of mapping a file's pages goes on beside the reading.
#ifndef PLATFORM_MAP_AHEAD_H_
#define PLATFORM_MAP_AHEAD_H_

#include <cstddef>
#include <cstdint>

struct MapAhead;

// Starts the workers that map windows of `descriptor`, a file of
// `file_size` bytes. Null where no thread can be started.
MapAhead* start_map_ahead(int descriptor, std::uint64_t file_size);

// Asks for the window of `length` bytes from `first` (a multiple of the
// page size) to be mapped after those asked for before. False when as
// many are asked for as there are workers, and none taken.
bool map_ahead(MapAhead* ahead, std::uint64_t first, std::size_t length);

// Waits for the first window asked for and not yet taken, and hands it
// over, with where it starts and its length; null if none is asked for or
// it could not be mapped.
void* take_mapped(MapAhead* ahead, std::uint64_t& first, std::size_t& length);

// Lets go of a window taken, on a worker, or at once.
void unmap_later(MapAhead* ahead, void* mapping, std::size_t length);
void unmap_now(MapAhead* ahead, void* mapping, std::size_t length);

// Stops the workers, letting go of what they hold. The windows taken must
// have been let go of: where the windows are parts of one view of the
// file, the view goes too.
void end_map_ahead(MapAhead* ahead);

#endif  // PLATFORM_MAP_AHEAD_H_

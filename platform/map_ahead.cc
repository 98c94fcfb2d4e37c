// Mapping a file's windows ahead on a worker thread.
#include "platform/map_ahead.h"

#include <cstdlib>
#include <new>

#include "platform/platform_io.h"
#include "platform/worker.h"

namespace {

// The two parties: the worker, and the reader waiting for a window.
constexpr int kMapper = 0, kReader = 1;
// Windows waiting to be let go of, at most.
constexpr int kRetired = 4;

}  // namespace

struct MapAhead {
  Handover* handover = nullptr;
  Worker* worker = nullptr;
  int descriptor = -1;
  // The rest under the handover's lock.
  bool wanted = false;  // a window asked for and not yet mapped
  bool stop = false;
  std::uint64_t first = 0;
  std::size_t length = 0;
  void* mapped = nullptr;  // the window asked for, once mapped
  int retired = 0;
  void* retired_mapping[kRetired] = {};
  std::size_t retired_length[kRetired] = {};
};

namespace {

void map_windows(void* argument) {
  MapAhead& a = *static_cast<MapAhead*>(argument);
  lock_handover(a.handover);
  for (;;) {
    while (!a.stop && !a.wanted && a.retired == 0) wait_for_wake(a.handover, kMapper);
    if (a.retired > 0) {
      --a.retired;
      void* const mapping = a.retired_mapping[a.retired];
      const std::size_t length = a.retired_length[a.retired];
      unlock_handover(a.handover);
      platform_unmap(mapping, length);
      lock_handover(a.handover);
      continue;
    }
    if (a.stop) break;
    const std::uint64_t first = a.first;
    const std::size_t length = a.length;
    unlock_handover(a.handover);
    void* const mapping = platform_map(a.descriptor, first, length);
    lock_handover(a.handover);
    a.mapped = mapping;
    a.wanted = false;
    wake_party(a.handover, kReader);
  }
  unlock_handover(a.handover);
}

}  // namespace

MapAhead* start_map_ahead(int descriptor) {
  void* memory = std::malloc(sizeof(MapAhead));
  if (memory == nullptr) return nullptr;
  MapAhead* ahead = new (memory) MapAhead;
  ahead->descriptor = descriptor;
  ahead->handover = make_handover(2);
  ahead->worker = ahead->handover != nullptr ? start_worker(map_windows, ahead) : nullptr;
  if (ahead->worker != nullptr) return ahead;
  if (ahead->handover != nullptr) free_handover(ahead->handover);
  ahead->~MapAhead();
  std::free(ahead);
  return nullptr;
}

void map_ahead(MapAhead* ahead, std::uint64_t first, std::size_t length) {
  lock_handover(ahead->handover);
  ahead->first = first;
  ahead->length = length;
  ahead->mapped = nullptr;
  ahead->wanted = true;
  wake_party(ahead->handover, kMapper);
  unlock_handover(ahead->handover);
}

void* take_mapped(MapAhead* ahead, std::uint64_t& first, std::size_t& length) {
  lock_handover(ahead->handover);
  while (ahead->wanted) wait_for_wake(ahead->handover, kReader);
  void* const mapping = ahead->mapped;
  first = ahead->first;
  length = ahead->length;
  ahead->mapped = nullptr;
  unlock_handover(ahead->handover);
  return mapping;
}

void unmap_later(MapAhead* ahead, void* mapping, std::size_t length) {
  lock_handover(ahead->handover);
  const bool room = ahead->retired < kRetired;
  if (room) {
    ahead->retired_mapping[ahead->retired] = mapping;
    ahead->retired_length[ahead->retired++] = length;
    wake_party(ahead->handover, kMapper);
  }
  unlock_handover(ahead->handover);
  if (!room) platform_unmap(mapping, length);
}

void end_map_ahead(MapAhead* ahead) {
  lock_handover(ahead->handover);
  ahead->stop = true;
  wake_party(ahead->handover, kMapper);
  unlock_handover(ahead->handover);
  join_worker(ahead->worker);
  // A window mapped and not taken, and any not yet let go of.
  if (ahead->mapped != nullptr) platform_unmap(ahead->mapped, ahead->length);
  for (int i = 0; i < ahead->retired; ++i) platform_unmap(ahead->retired_mapping[i], ahead->retired_length[i]);
  free_handover(ahead->handover);
  ahead->~MapAhead();
  std::free(ahead);
}

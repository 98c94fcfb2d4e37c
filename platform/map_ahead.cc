// Mapping a file's windows ahead on worker threads.
#include "platform/map_ahead.h"

#include "platform/plain_new.h"
#include "platform/platform_io.h"
#include "platform/worker.h"

namespace {

// Workers, each mapping a window of its own: mapping a window's pages
// costs about as much as reading it, so two keep up with a reader of 32-bit
// sound. Where the system can, the windows are parts of one view of the
// whole file, filled and emptied: mapping and unmapping a window changes
// the process's map, which waits for every other thread's filling, so two
// workers mapping windows took turns.
constexpr int kMappers = 2;
// Their wake-up, and the reader's.
constexpr int kMapperParty = 0, kReader = 1;
// Windows waiting to be let go of, at most.
constexpr int kRetired = 4;

enum class Window : unsigned char { idle, wanted, mapping, ready };

}  // namespace

struct MapAhead {
  Handover* handover = nullptr;
  Worker* workers[kMappers] = {};
  int descriptor = -1;
  // Where the system has it, the whole file's view, whose windows are
  // filled and emptied instead of mapped and unmapped.
  unsigned char* view = nullptr;
  std::uint64_t view_length = 0;
  // The rest under the handover's lock. Windows are asked for, and taken,
  // in turn: slot asked % kMappers, then taken % kMappers.
  bool stop = false;
  unsigned asked = 0, taken = 0;
  Window state[kMappers] = {};
  std::uint64_t first[kMappers] = {};
  std::size_t length[kMappers] = {};
  void* mapped[kMappers] = {};
  int retired = 0;
  void* retired_mapping[kRetired] = {};
  std::size_t retired_length[kRetired] = {};
};

namespace {

int wanted_slot(const MapAhead& a) {
  for (int i = 0; i < kMappers; ++i) {
    if (a.state[i] == Window::wanted) return i;
  }
  return -1;
}

void* map_window(const MapAhead& a, std::uint64_t first, std::size_t length) {
  if (a.view == nullptr) return platform_map(a.descriptor, first, length);
  platform_fill(a.view + first, length);
  return a.view + first;
}

// A window of the view is emptied; one mapped otherwise (the reader's
// first) unmapped.
void let_go(const MapAhead& a, void* mapping, std::size_t length) {
  const auto at = reinterpret_cast<std::uintptr_t>(mapping), view = reinterpret_cast<std::uintptr_t>(a.view);
  if (a.view != nullptr && at >= view && at - view < a.view_length) {
    platform_empty(mapping, length);
  } else {
    platform_unmap(mapping, length);
  }
}

void map_windows(void* argument) {
  MapAhead& a = *static_cast<MapAhead*>(argument);
  lock_handover(a.handover);
  for (;;) {
    while (!a.stop && wanted_slot(a) < 0 && a.retired == 0) wait_for_wake(a.handover, kMapperParty);
    if (a.retired > 0) {
      --a.retired;
      void* const mapping = a.retired_mapping[a.retired];
      const std::size_t length = a.retired_length[a.retired];
      unlock_handover(a.handover);
      let_go(a, mapping, length);
      lock_handover(a.handover);
      continue;
    }
    if (a.stop) break;
    const int slot = wanted_slot(a);
    a.state[slot] = Window::mapping;
    const std::uint64_t first = a.first[slot];
    const std::size_t length = a.length[slot];
    unlock_handover(a.handover);
    void* const mapping = map_window(a, first, length);
    lock_handover(a.handover);
    a.mapped[slot] = mapping;
    a.state[slot] = Window::ready;
    wake_party(a.handover, kReader);
  }
  unlock_handover(a.handover);
}

void free_map_ahead(MapAhead* ahead) {
  if (ahead->handover != nullptr) free_handover(ahead->handover);
  if (ahead->view != nullptr) platform_unmap(ahead->view, static_cast<std::size_t>(ahead->view_length));
  plain_delete(ahead);
}

}  // namespace

MapAhead* start_map_ahead(int descriptor, std::uint64_t file_size) {
  MapAhead* ahead = plain_new<MapAhead>();
  if (ahead == nullptr) return nullptr;
  ahead->descriptor = descriptor;
  ahead->handover = make_handover(2);
  if (ahead->handover == nullptr) {
    free_map_ahead(ahead);
    return nullptr;
  }
  ahead->view = static_cast<unsigned char*>(platform_map_view(descriptor, file_size));
  ahead->view_length = ahead->view != nullptr ? file_size : 0;
  for (Worker*& worker : ahead->workers) worker = start_worker(map_windows, ahead);
  if (ahead->workers[0] != nullptr) return ahead;
  end_map_ahead(ahead);
  return nullptr;
}

bool map_ahead(MapAhead* ahead, std::uint64_t first, std::size_t length) {
  lock_handover(ahead->handover);
  const int slot = static_cast<int>(ahead->asked % kMappers);
  const bool free = ahead->state[slot] == Window::idle;
  if (free) {
    ahead->first[slot] = first;
    ahead->length[slot] = length;
    ahead->mapped[slot] = nullptr;
    ahead->state[slot] = Window::wanted;
    ++ahead->asked;
    wake_party(ahead->handover, kMapperParty);
  }
  unlock_handover(ahead->handover);
  return free;
}

void* take_mapped(MapAhead* ahead, std::uint64_t& first, std::size_t& length) {
  lock_handover(ahead->handover);
  void* mapping = nullptr;
  if (ahead->taken != ahead->asked) {
    const int slot = static_cast<int>(ahead->taken % kMappers);
    while (ahead->state[slot] != Window::ready) wait_for_wake(ahead->handover, kReader);
    mapping = ahead->mapped[slot];
    first = ahead->first[slot];
    length = ahead->length[slot];
    ahead->mapped[slot] = nullptr;
    ahead->state[slot] = Window::idle;
    ++ahead->taken;
  }
  unlock_handover(ahead->handover);
  return mapping;
}

void unmap_later(MapAhead* ahead, void* mapping, std::size_t length) {
  lock_handover(ahead->handover);
  const bool room = ahead->retired < kRetired;
  if (room) {
    ahead->retired_mapping[ahead->retired] = mapping;
    ahead->retired_length[ahead->retired++] = length;
    wake_party(ahead->handover, kMapperParty);
  }
  unlock_handover(ahead->handover);
  if (!room) let_go(*ahead, mapping, length);
}

void unmap_now(MapAhead* ahead, void* mapping, std::size_t length) { let_go(*ahead, mapping, length); }

void end_map_ahead(MapAhead* ahead) {
  lock_handover(ahead->handover);
  ahead->stop = true;
  wake_all(ahead->handover, kMapperParty);
  unlock_handover(ahead->handover);
  for (Worker* worker : ahead->workers) {
    if (worker != nullptr) join_worker(worker);
  }
  // Windows mapped and not taken, and any not yet let go of.
  for (int i = 0; i < kMappers; ++i) {
    if (ahead->mapped[i] != nullptr) let_go(*ahead, ahead->mapped[i], ahead->length[i]);
  }
  for (int i = 0; i < ahead->retired; ++i) let_go(*ahead, ahead->retired_mapping[i], ahead->retired_length[i]);
  free_map_ahead(ahead);
}

// A set of paths as 64-bit hashes in a fixed table: no allocation and no
// system call per file (a folder of 10,000 files stays at 8 calls a file),
// and two different paths share a hash with a chance of one in 2^64.
#include "frontend/written_paths.h"

#include <cstddef>
#include <cstdint>

namespace {

constexpr std::size_t kSlots = std::size_t{1} << 20;  // static and zeroed: pages are touched as used
std::uint64_t g_slots[kSlots];
std::size_t g_used = 0;

std::uint64_t hash_of(const char* path) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(path); *c != '\0'; ++c) {
    hash = (hash ^ *c) * 1099511628211ull;
  }
  return hash == 0 ? 1 : hash;  // 0 marks an empty slot
}

// The slot of `hash`, or the empty one where it would go.
std::size_t slot_of(std::uint64_t hash) {
  std::size_t slot = static_cast<std::size_t>(hash) & (kSlots - 1);
  while (g_slots[slot] != 0 && g_slots[slot] != hash) slot = (slot + 1) & (kSlots - 1);
  return slot;
}

}  // namespace

bool written_before(const char* path) {
  const std::uint64_t hash = hash_of(path);
  return g_slots[slot_of(hash)] == hash;
}

void note_written(const char* path) {
  if (g_used >= kSlots / 2) return;  // beyond half a million outputs, no more are told apart
  const std::uint64_t hash = hash_of(path);
  const std::size_t slot = slot_of(hash);
  if (g_slots[slot] == 0) ++g_used;
  g_slots[slot] = hash;
}

// A set of paths as 64-bit hashes in an open-addressing table that doubles
// when half full: a few allocations in a whole run (not one a file, which
// would cost system calls: a folder of 10,000 files stays at 8 calls a
// file), memory in step with the outputs (16 bytes or so each), and two
// different paths share a hash with a chance of one in 2^64.
#include "frontend/written_paths.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

std::uint64_t* g_slots = nullptr;
std::size_t g_capacity = 0, g_used = 0;

std::uint64_t hash_of(const char* path) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (const unsigned char* c = reinterpret_cast<const unsigned char*>(path); *c != '\0'; ++c) {
    hash = (hash ^ *c) * 1099511628211ull;
  }
  return hash == 0 ? 1 : hash;  // 0 marks an empty slot
}

// The slot of `hash`, or the empty one where it would go.
std::size_t slot_of(const std::uint64_t* slots, std::size_t capacity, std::uint64_t hash) {
  std::size_t slot = static_cast<std::size_t>(hash) & (capacity - 1);
  while (slots[slot] != 0 && slots[slot] != hash) slot = (slot + 1) & (capacity - 1);
  return slot;
}

// Doubles the table (or makes the first). False when there is no memory.
bool grow() {
  const std::size_t capacity = g_capacity == 0 ? 1024 : 2 * g_capacity;
  auto* slots = static_cast<std::uint64_t*>(std::calloc(capacity, sizeof(std::uint64_t)));
  if (slots == nullptr) return false;
  for (std::size_t i = 0; i < g_capacity; ++i) {
    if (g_slots[i] != 0) slots[slot_of(slots, capacity, g_slots[i])] = g_slots[i];
  }
  std::free(g_slots);
  g_slots = slots;
  g_capacity = capacity;
  return true;
}

}  // namespace

bool written_before(const char* path) {
  if (g_capacity == 0) return false;
  const std::uint64_t hash = hash_of(path);
  return g_slots[slot_of(g_slots, g_capacity, hash)] == hash;
}

void note_written(const char* path) {
  if (2 * (g_used + 1) > g_capacity && !grow()) return;  // without memory, no more are told apart
  const std::uint64_t hash = hash_of(path);
  const std::size_t slot = slot_of(g_slots, g_capacity, hash);
  if (g_slots[slot] == 0) ++g_used;
  g_slots[slot] = hash;
}

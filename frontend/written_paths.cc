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
bool grow(WrittenPaths& written) {
  const std::size_t capacity = written.capacity == 0 ? 1024 : 2 * written.capacity;
  auto* slots = static_cast<std::uint64_t*>(std::calloc(capacity, sizeof(std::uint64_t)));
  if (slots == nullptr) return false;
  for (std::size_t i = 0; i < written.capacity; ++i) {
    if (written.slots[i] != 0) slots[slot_of(slots, capacity, written.slots[i])] = written.slots[i];
  }
  std::free(written.slots);
  written.slots = slots;
  written.capacity = capacity;
  return true;
}

}  // namespace

bool written_before(const WrittenPaths& written, const char* path) {
  if (written.capacity == 0) return false;
  const std::uint64_t hash = hash_of(path);
  return written.slots[slot_of(written.slots, written.capacity, hash)] == hash;
}

void note_written(WrittenPaths& written, const char* path) {
  // Without memory, no more are told apart.
  if (2 * (written.used + 1) > written.capacity && !grow(written)) return;
  const std::uint64_t hash = hash_of(path);
  const std::size_t slot = slot_of(written.slots, written.capacity, hash);
  if (written.slots[slot] == 0) ++written.used;
  written.slots[slot] = hash;
}

void forget_written(WrittenPaths& written) {
  std::free(written.slots);
  written = WrittenPaths();
}

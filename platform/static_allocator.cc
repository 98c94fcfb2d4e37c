// The allocator of the static Linux build. The start-up of a static glibc
// program allocates a few hundred bytes (the program's own folder, library
// search paths) before main; glibc's malloc then sets itself up with four
// system calls (getrandom, and three brk), as many as half of what the six
// commands need for a whole conversion. The program itself allocates
// nothing, so these few requests are served from a static arena, and any
// large or later one straight from mmap. Single-threaded, as the program is.
#include <sys/mman.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr std::size_t kAlignment = 16;

// Before every block: its size, and where its mapping starts (null when it
// lies in the arena).
struct alignas(kAlignment) BlockHeader {
  std::size_t size;
  std::size_t mapped_length;
  void* mapping;
  std::size_t unused;
};

alignas(kAlignment) unsigned char g_arena[32 * 1024];
std::size_t g_arena_used = 0;

std::size_t round_up(std::size_t size, std::size_t alignment) { return (size + alignment - 1) & ~(alignment - 1); }

BlockHeader* header_of(void* block) { return static_cast<BlockHeader*>(block) - 1; }

void* allocate(std::size_t size, std::size_t alignment) {
  if (size > SIZE_MAX / 2) {
    errno = ENOMEM;
    return nullptr;
  }
  if (alignment <= kAlignment) {
    const std::size_t needed = sizeof(BlockHeader) + round_up(size, kAlignment);
    if (needed <= sizeof g_arena - g_arena_used) {
      auto* header = reinterpret_cast<BlockHeader*>(g_arena + g_arena_used);
      g_arena_used += needed;
      *header = {size, 0, nullptr, 0};
      return header + 1;
    }
    alignment = kAlignment;
  }
  const std::size_t length = round_up(sizeof(BlockHeader) + alignment + size, 4096);
  void* mapping = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapping == MAP_FAILED) {
    errno = ENOMEM;
    return nullptr;
  }
  const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(mapping) + sizeof(BlockHeader);
  void* block = reinterpret_cast<void*>(round_up(start, alignment));
  *header_of(block) = {size, length, mapping, 0};
  return block;
}

void release(void* block) {
  if (block == nullptr) return;
  BlockHeader* header = header_of(block);
  if (header->mapping != nullptr) {
    munmap(header->mapping, header->mapped_length);
    return;
  }
  // The arena's last block is given back, so that pairs of allocation and
  // release do not use the arena up.
  auto* end = static_cast<unsigned char*>(block) + round_up(header->size, kAlignment);
  if (end == g_arena + g_arena_used)
    g_arena_used = static_cast<std::size_t>(reinterpret_cast<unsigned char*>(header) - g_arena);
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) { return allocate(size, kAlignment); }

void free(void* block) { release(block); }

void* calloc(std::size_t count, std::size_t size) {
  if (size != 0 && count > SIZE_MAX / size) {
    errno = ENOMEM;
    return nullptr;
  }
  void* block = allocate(count * size, kAlignment);
  if (block != nullptr) std::memset(block, 0, count * size);
  return block;
}

void* realloc(void* block, std::size_t size) {
  if (block == nullptr) return allocate(size, kAlignment);
  const std::size_t old_size = header_of(block)->size;
  void* moved = allocate(size, kAlignment);
  if (moved == nullptr) return nullptr;
  std::memcpy(moved, block, old_size < size ? old_size : size);
  release(block);
  return moved;
}

void* memalign(std::size_t alignment, std::size_t size) { return allocate(size, alignment); }

void* aligned_alloc(std::size_t alignment, std::size_t size) { return allocate(size, alignment); }

int posix_memalign(void** result, std::size_t alignment, std::size_t size) {
  *result = allocate(size, alignment);
  return *result != nullptr ? 0 : ENOMEM;
}

void* valloc(std::size_t size) { return allocate(size, 4096); }

void* pvalloc(std::size_t size) { return allocate(round_up(size, 4096), 4096); }

std::size_t malloc_usable_size(void* block) { return block != nullptr ? header_of(block)->size : 0; }

}  // extern "C"

// The static build's allocator, linked into this test in place of the C
// library's: the test framework itself runs on it too.
#include <malloc.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

bool aligned(const void* block, std::size_t alignment) {
  return reinterpret_cast<std::uintptr_t>(block) % alignment == 0;
}

TEST(StaticAllocator, BlocksAreAlignedSeparateAndKeepTheirBytes) {
  std::vector<unsigned char*> blocks;
  for (std::size_t size : {1u, 15u, 16u, 100u, 4000u, 40000u, 1u << 20}) {
    auto* block = static_cast<unsigned char*>(std::malloc(size));
    ASSERT_NE(nullptr, block);
    EXPECT_TRUE(aligned(block, 16)) << size;
    // The usable size must be exactly what was asked for, not rounded up: a block of 1 byte
    // reports 1, even though blocks are 16 bytes aligned.
    EXPECT_EQ(size, malloc_usable_size(block));
    // The low byte of the size is the pattern, 0xA0 for 4000; every block is filled before one is
    // looked at, so overlaps show.
    std::memset(block, static_cast<int>(size & 0xFF), size);
    blocks.push_back(block);
  }
  std::size_t i = 0;
  for (std::size_t size : {1u, 15u, 16u, 100u, 4000u, 40000u, 1u << 20}) {
    EXPECT_EQ(static_cast<unsigned char>(size & 0xFF), blocks[i][size - 1]) << "overwritten: " << size;
    std::free(blocks[i++]);
  }
}

TEST(StaticAllocator, CallocZeroesReusedMemoryAndRefusesOverflow) {
  void* first = std::malloc(64);
  std::memset(first, 0xFF, 64);
  std::free(first);  // the last block of the arena comes back
  // 8 times 8 asks for the 64 bytes just freed, still 0xFF unless calloc clears them.
  auto* zeroed = static_cast<unsigned char*>(std::calloc(8, 8));
  ASSERT_NE(nullptr, zeroed);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(0, zeroed[i]);
  std::free(zeroed);
  // Four times SIZE_MAX / 2 does not fit in a size_t, so null is the only right answer.
  EXPECT_EQ(nullptr, std::calloc(SIZE_MAX / 2, 4));
}

TEST(StaticAllocator, ReallocKeepsTheContentsAndMemalignTheAlignment) {
  char* text = static_cast<char*>(std::realloc(nullptr, 6));
  std::memcpy(text, "hello", 6);
  text = static_cast<char*>(std::realloc(text, 100000));
  EXPECT_STREQ("hello", text);
  // Shrinking to 3 bytes cuts off the terminator, hence memcmp below and not a string comparison.
  text = static_cast<char*>(std::realloc(text, 3));
  EXPECT_EQ(0, std::memcmp(text, "hel", 3));
  std::free(text);
  for (std::size_t alignment : {16u, 64u, 4096u}) {
    void* block = memalign(alignment, 100);
    EXPECT_TRUE(aligned(block, alignment)) << alignment;
    std::free(block);
    void* other = nullptr;
    EXPECT_EQ(0, posix_memalign(&other, alignment, 10));
    EXPECT_TRUE(aligned(other, alignment));
    std::free(other);
  }
  std::string grown;
  // Growing one character at a time makes the string move repeatedly; the last is 'p', as 9999 %
  // 26 is 15.
  for (int i = 0; i < 10000; ++i) grown += static_cast<char>('a' + i % 26);
  EXPECT_EQ('a' + 9999 % 26, grown.back());
}

}  // namespace

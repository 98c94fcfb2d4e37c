#include "platform/byte_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input_file.h"

namespace {

// A temporary file of `size` bytes, each different from its neighbours.
struct TestFile {
  std::filesystem::path path;
  std::vector<unsigned char> bytes;
  explicit TestFile(const char* name, std::size_t size) : path(std::filesystem::temp_directory_path() / name) {
    bytes.resize(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 131 + i / 251);
    write(bytes.size());
  }
  ~TestFile() { std::filesystem::remove(path); }
  // Writes the first `size` bytes again, the file cut there.
  void write(std::size_t size) const {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    ASSERT_NE(nullptr, file);
    ASSERT_EQ(size, std::fwrite(bytes.data(), 1, size, file));
    std::fclose(file);
  }
};

// Reads `count` bytes in one of three ways, in turn: single bytes, small
// copies through the buffer, large copies straight to their place.
std::vector<unsigned char> read_some(ByteSource& source, std::size_t count, int way) {
  std::vector<unsigned char> got;
  if (way == 0) {
    for (int c; got.size() < count && (c = source_get(source)) >= 0;) got.push_back(static_cast<unsigned char>(c));
  } else {
    got.resize(count);
    std::size_t done = 0;
    const std::size_t step = way == 1 ? 77 : 333333;
    while (done < count) {
      const std::size_t n = source_read(source, got.data() + done, std::min(step, count - done));
      if (n == 0) break;
      done += n;
    }
    got.resize(done);
  }
  return got;
}

// Reads every way in turn, across the buffer's end and past the file's:
// what arrives is the file, in order, and the rest is counted.
TEST(ByteSource, AFileReadInEveryWayIsTheFile) {
  const TestFile file("mcconv-byte-source-test.bin", (std::size_t{3} << 20) + 12345);
  ByteSource source;
  FileIdentity identity;
  ASSERT_TRUE(open_input(file.path.string().c_str(), source, identity));
  std::vector<unsigned char> got;
  for (int step = 0; got.size() + 2000000 < file.bytes.size(); ++step) {
    const std::vector<unsigned char> part = read_some(source, 1000 + 99991 * static_cast<std::size_t>(step), step % 3);
    got.insert(got.end(), part.begin(), part.end());
  }
  ASSERT_GE(source_ensure(source, 200), 200u);
  got.insert(got.end(), source.next, source.next + 200);
  source_advance(source, 200);
  const std::size_t counted = static_cast<std::size_t>(source_count_rest(source));
  EXPECT_EQ(file.bytes.size(), got.size() + counted);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), file.bytes.begin()));
  EXPECT_EQ(0, source.error);
  EXPECT_FALSE(source.changed);
  close_input(source);
}

// A file cut short between two reads ends the input where it now ends,
// and says that it changed; one read to its end, in any way, does not.
TEST(ByteSource, AFileCutShortWhileReadSaysItChanged) {
  for (int way = 0; way < 3; ++way) {
    for (const bool cut : {false, true}) {
      SCOPED_TRACE(std::to_string(way) + (cut ? ", cut" : ""));
      const TestFile file("mcconv-byte-source-cut.bin", 600000);
      ByteSource source;
      FileIdentity identity;
      ASSERT_TRUE(open_input(file.path.string().c_str(), source, identity));
      const std::vector<unsigned char> first = read_some(source, 100000, way);
      ASSERT_EQ(100000u, first.size());
      if (cut) file.write(250000);
      const std::vector<unsigned char> rest = read_some(source, file.bytes.size(), way);
      EXPECT_EQ(cut ? 150000u : 500000u, rest.size());
      EXPECT_TRUE(std::equal(rest.begin(), rest.end(), file.bytes.begin() + 100000));
      EXPECT_EQ(cut, source.changed);
      EXPECT_EQ(0, source.error);
      close_input(source);
    }
  }
}

// An empty input held in memory, with no bytes behind it, reads as empty
// in every way (the sanitizer build finds a copy from nowhere).
TEST(ByteSource, AnEmptySourceInMemoryReadsAsEmpty) {
  for (const std::size_t count : {0u, 1u, 4u}) {
    ByteSource source;
    source_from_memory(source, nullptr, 0);
    unsigned char out[4] = {};
    EXPECT_EQ(0u, source_read(source, out, count)) << count;
    EXPECT_EQ(-1, source_get(source));
  }
}

}  // namespace

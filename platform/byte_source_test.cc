#include "platform/byte_source.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/input_file.h"

namespace {

#ifdef __linux__
// The files this process has mapped, as the system lists them.
std::string mapped_files() {
  std::string maps;
  if (std::FILE* file = std::fopen("/proc/self/maps", "r")) {
    char line[4096];
    while (std::fgets(line, sizeof line, file) != nullptr) maps += line;
    std::fclose(file);
  }
  return maps;
}
#endif

// A file larger than two windows, its bytes all different from their
// neighbours', read through the mapped windows in every way at once: views
// of units that do not divide a window (so one is cut by each window's
// end), copies across window ends, single bytes, and the rest counted. What
// arrives is the file, in order, and nothing is lost at a window's end.
void read_through_windows(bool ahead) {
  const std::filesystem::path path =
      std::filesystem::temp_directory_path() / (ahead ? "mcconv-byte-source-ahead.bin" : "mcconv-byte-source-test.bin");
  std::vector<unsigned char> bytes((std::size_t{9} << 20) + 12345);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i * 131 + i / 251);
  std::FILE* file = std::fopen(path.string().c_str(), "wb");
  ASSERT_NE(nullptr, file);
  ASSERT_EQ(bytes.size(), std::fwrite(bytes.data(), 1, bytes.size(), file));
  std::fclose(file);

  ByteSource source;
  FileIdentity identity;
  ASSERT_TRUE(open_input(path.string().c_str(), source, identity));
  std::vector<unsigned char> got;
  for (int i = 0; i < 301; ++i) got.push_back(static_cast<unsigned char>(source_get(source)));  // through the buffer
#ifdef _WIN32
  if (!source_map_rest(source)) {
    // Not mapped: the source reads on as before.
    std::vector<unsigned char> rest(bytes.size() - got.size());
    EXPECT_EQ(rest.size(), source_read(source, rest.data(), rest.size()));
    EXPECT_TRUE(std::equal(rest.begin(), rest.end(), bytes.begin() + static_cast<std::ptrdiff_t>(got.size())));
    close_input(source);
    std::filesystem::remove(path);
    GTEST_SKIP() << "files are read here, not mapped";
  }
#else
  ASSERT_TRUE(source_map_rest(source));
  // Mapped ahead: each next window waits on a worker, and is let go of there.
  if (ahead) {
    ASSERT_TRUE(source_map_ahead(source));
  }
#endif
  std::size_t step = 0;
  while (got.size() + 5000000 < bytes.size()) {
    const unsigned char* at = nullptr;
    const std::size_t n = source_view(source, at, 1000003, 7);
    ASSERT_EQ(0u, n % 7);
    ASSERT_GT(n, 0u);
    got.insert(got.end(), at, at + n);
    std::vector<unsigned char> copy(333333 + 77 * step++);
    copy.resize(source_read(source, copy.data(), copy.size()));
    got.insert(got.end(), copy.begin(), copy.end());
    got.push_back(static_cast<unsigned char>(source_get(source)));
  }
  // Units larger than a page: the rest of a unit cut by a window's end may
  // start before the window mapped ahead, which is then let go of, and the
  // source maps in place from there on, reading on as before.
  for (std::size_t taken = 0; taken < (std::size_t{3} << 20);) {
    const unsigned char* at = nullptr;
    const std::size_t n = source_view(source, at, 100070, 10007);
    ASSERT_GT(n, 0u);
    got.insert(got.end(), at, at + n);
    taken += n;
  }
#ifndef _WIN32
  if (ahead) {
    EXPECT_EQ(nullptr, source.ahead) << "a window that does not hold the next byte ends the mapping ahead";
  }
#endif
  ASSERT_GE(source_ensure(source, 64), 64u);
  got.insert(got.end(), source.next, source.next + 64);
  source_advance(source, 64);
  const unsigned char* at = nullptr;
  while (const std::size_t n = source_view(source, at, 1 << 20, 4096)) got.insert(got.end(), at, at + n);
  const std::size_t counted = static_cast<std::size_t>(source_count_rest(source));
  EXPECT_LT(counted, 4096u) << "a view takes whole units only, and leaves the last one cut short";
  EXPECT_EQ(bytes.size(), got.size() + counted);
  got.resize(bytes.size() - counted);
  EXPECT_TRUE(std::equal(got.begin(), got.end(), bytes.begin()));
  EXPECT_EQ(0, source.error);
  close_input(source);
  EXPECT_EQ(nullptr, source.ahead);
#ifdef __linux__
  // Nothing of the file stays mapped: no window, and no view of it whole.
  EXPECT_EQ(std::string::npos, mapped_files().find(path.filename().string())) << mapped_files();
#endif
  std::filesystem::remove(path);
}

TEST(ByteSource, AFileReadThroughMappedWindowsIsTheFile) { read_through_windows(false); }

// The same with the windows mapped ahead by a worker: a window taken is
// the one that holds the next byte (the one asked for starts a page before
// the last one's end, where a unit cut by it is read from).
TEST(ByteSource, AFileReadThroughWindowsMappedAheadIsTheFile) { read_through_windows(true); }

}  // namespace

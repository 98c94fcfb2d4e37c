// Shared ground for the end-to-end tests: a fresh folder per test, builders
// for small files of each format, and ways to run the built commands there.
#ifndef TESTS_END_TO_END_FIXTURE_H_
#define TESTS_END_TO_END_FIXTURE_H_

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "command_runner.h"

namespace fs = std::filesystem;

using Bytes = std::string;

inline const char kUsage[] =
    "usage: objzep6 <filename>\n"
    "usage: objzemzt <filename>\n"
    "usage: p6zeobj <filename>\n"
    "usage: p6zemzt <filename>\n"
    "usage: mztzeobj <filename>\n"
    "usage: mztzep6 <filename>\n";

inline std::vector<std::string> command_names() {
  std::vector<std::string> names;
  std::istringstream list(CONVERTER_COMMANDS);
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  return names;
}

inline Bytes read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Compares two byte strings and, on a mismatch, names the first differing
// offset instead of printing kilobytes of data.
inline ::testing::AssertionResult same_bytes(const Bytes& expected, const Bytes& actual) {
  if (expected == actual) return ::testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < expected.size() && at < actual.size() && expected[at] == actual[at]) ++at;
  return ::testing::AssertionFailure() << "bytes differ at offset " << at << " (expected " << expected.size()
                                       << " bytes, got " << actual.size() << ")";
}

inline Bytes obj_file(const char* header, const Bytes& data) { return Bytes(header) + data; }

inline Bytes le16(unsigned value) {
  return Bytes{static_cast<char>(value & 0xFF), static_cast<char>((value >> 8) & 0xFF)};
}

inline Bytes p6_file(unsigned attr, unsigned dtadr, unsigned exadr, const Bytes& name6, const Bytes& data) {
  return "\xD3\xD3\xD3" + Bytes(1, static_cast<char>(attr)) + le16(static_cast<unsigned>(data.size())) + le16(dtadr) +
         le16(exadr) + name6 + data;
}

inline Bytes mzt_file(unsigned attr, const Bytes& name17, unsigned dtadr, unsigned exadr, const Bytes& data) {
  return Bytes(1, static_cast<char>(attr)) + name17 + le16(static_cast<unsigned>(data.size())) + le16(dtadr) +
         le16(exadr) + Bytes(104, '\0') + data;
}

// The bytes in hexadecimal, two digits each, as info --json's name_hex.
inline std::string hex_digits(const Bytes& bytes) {
  std::string text;
  for (const char c : bytes) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(c));
    text += digits;
  }
  return text;
}

// Z80 code that starts with whitespace bytes: must pass unchanged.
// The keys info --json adds after the numbers: the values in hexadecimal and
// what the data block is (machine code, unless the attribute is BASIC's).
inline std::string hex_values(unsigned attr, unsigned dtadr, unsigned exadr, unsigned size) {
  char text[160];
  std::snprintf(text, sizeof text,
                ",\"attr_hex\":\"%02X\",\"dtadr_hex\":\"%04X\",\"exadr_hex\":\"%04X\",\"size_hex\":\"%04X\","
                "\"content\":\"%s\"%s",
                attr, dtadr, exadr, size, attr == 2 || attr == 5 ? "basic" : "machine code",
                attr == 2 || attr == 5 ? ",\"dialect\":null" : "");
  return text;
}

inline const Bytes kCode("\x20\x09\x0D\x0A\x00\xC3\x00\x12", 8);

class EndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char folder[] = "/tmp/converter-e2e-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(folder));
    dir_ = folder;
  }
  void TearDown() override { fs::remove_all(dir_); }

  void write(const std::string& name, const Bytes& bytes) {
    fs::create_directories(fs::path(dir_ / name).parent_path());
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  Bytes read(const fs::path& name) { return read_file(dir_ / name); }
  // Empties the folder, for tests that run a table of cases.
  void start_afresh() {
    fs::remove_all(dir_);
    fs::create_directory(dir_);
  }
  bool exists(const std::string& name) { return fs::exists(fs::symlink_status(dir_ / name)); }
  // The names in the folder, so a test can see that nothing else was made.
  std::set<std::string> files() {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.insert(entry.path().filename().string());
    return names;
  }

  CommandResult run(const std::string& command, const std::vector<std::string>& args) {
    return run_program(dir_.string(), command_path(command), args);
  }
  // Makes `name` in the folder stand for the executable, as the system would:
  // a symbolic link, or on Windows a copy, with ".exe" added to a name that
  // has no extension. Returns the path to start it by.
  std::string add_command(const std::string& name) {
    std::string file = name;
    if (windows_build() && fs::path(name).extension().empty()) file += executable_suffix();
    fs::create_directories(fs::path(dir_ / file).parent_path());
    const fs::path executable = fs::absolute(command_path(CONVERTER_EXECUTABLE));
    if (windows_build()) {
      fs::copy_file(executable, dir_ / file);
    } else {
      fs::create_symlink(executable, dir_ / file);
    }
    return "./" + file;
  }
  CommandResult run_as(const std::string& name, const std::vector<std::string>& args) {
    return run_program(dir_.string(), add_command(name), args);
  }
  // A path as the user would type it on the platform of the build: with
  // backslashes on Windows.
  static std::string native(std::string path) {
    if (windows_build()) {
      for (char& c : path) c = c == '/' ? '\\' : c;
    }
    return path;
  }

  fs::path dir_;
};

#endif  // TESTS_END_TO_END_FIXTURE_H_

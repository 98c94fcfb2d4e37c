// Ground for the tests of the tape's sound: WAV files built in memory, a
// small program and where its data block's copies lie in our recording,
// and the host's tools (sox, lame, castool) run in the test's folder.
#ifndef TESTS_SOUND_FIXTURE_H_
#define TESTS_SOUND_FIXTURE_H_

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "frontend_fixture.h"

inline fs::path real_files() {
  const char* override_dir = std::getenv("CONVERTER_REALFILES_DIR");
  return override_dir != nullptr && *override_dir != '\0' ? override_dir : CONVERTER_REALFILES_DIR;
}

inline bool have_tool(const std::string& name) {
  return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

#define SKIP_WITHOUT(tool) \
  if (!have_tool(tool)) GTEST_SKIP() << tool " is not installed (Debian: apt install sox lame mame-tools)"
#define SKIP_WITHOUT_REAL_FILES() \
  if (!fs::is_directory(real_files())) GTEST_SKIP() << "no real files at " << real_files() << ": these tests need them"

inline unsigned le32_at(const Bytes& bytes, std::size_t at) {
  unsigned value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return value;
}

inline Bytes le32(unsigned value) {
  Bytes out;
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
  return out;
}

// A WAV file: "RIFF", the chunks given, as they are.
inline Bytes riff(const Bytes& chunks, unsigned size_field) { return "RIFF" + le32(size_field) + "WAVE" + chunks; }
inline Bytes chunk(const char* id, const Bytes& body) {
  return Bytes(id, 4) + le32(static_cast<unsigned>(body.size())) + body;
}
inline Bytes fmt_body(unsigned coding, unsigned channels, unsigned rate, unsigned bits, unsigned align) {
  return le16(coding) + le16(channels) + le32(rate) + le32(rate * align) + le16(align) + le16(bits);
}

// A small program of every byte value but 0x00 and 0xFF at the start: ones
// and zeros in every place of a byte.
inline Bytes small_program() {
  Bytes data;
  for (int i = 1; i < 255; i += 3) data += static_cast<char>(i);
  return mzt_file(0x01, "SOUND TEST" + Bytes(7, '\r'), 0x1200, 0x1234, data);
}

// Where the data block's copies are in our recording of an mzt file:
// after the long gap, mark, header block and copy, the pause, the short gap
// and mark; each copy then lasts as long as its bytes' pulses.
struct DataCopies {
  long first_us, second_us, length_us;
};

inline DataCopies data_copies(const Bytes& mzt) {
  auto copy_us = [](const Bytes& bytes) {
    long ones = 0;
    for (unsigned char c : bytes) ones += __builtin_popcount(c);
    const Bytes with_sum = bytes + static_cast<char>((ones >> 8) & 0xFF) + static_cast<char>(ones & 0xFF);
    long all = 0;
    for (unsigned char c : with_sum) all += __builtin_popcount(c);
    const long count = static_cast<long>(with_sum.size());
    return count * 958 + all * 958 + (count * 8 - all) * 504;
  };
  const long header_us = copy_us(mzt.substr(0, 128)), data_us = copy_us(mzt.substr(128));
  const long first =
      22000 * 504 + 40 * 1462 + 958 + 2 * header_us + 958 + 256 * 504 + 958 + 1000000 + 11000 * 504 + 20 * 1462 + 958;
  return {first, first + data_us + 958 + 256 * 504, data_us};
}

class Sound : public Frontend {
 protected:
  // Runs a tool of the host (sox, lame, castool) in the test's folder.
  int host(const std::string& command) {
    return std::system(("cd '" + dir_.string() + "' && " + command + " >/dev/null 2>&1").c_str());
  }
  // The mzt file mcconv reads from `wav` ("" when it reads none).
  Bytes decoded(const std::string& wav) {
    std::remove((dir_ / "decoded.mzt").c_str());
    const CommandResult result = mcconv({"convert", "--to", "mzt", "-o", "decoded.mzt", wav});
    return result.status == 0 ? read("decoded.mzt") : Bytes();
  }
  // Each command line is refused with its message and the usual hint, and
  // nothing is written beside p.mzt.
  struct Refused {
    std::vector<std::string> args;
    std::string message;
  };
  void expect_refused(const std::vector<Refused>& cases) {
    for (const Refused& c : cases) {
      SCOPED_TRACE(c.args[c.args.size() - 2]);
      const CommandResult result = mcconv(c.args);
      EXPECT_EQ(1, result.status);
      EXPECT_EQ(c.message + try_help(c.args[0]), result.err);
      EXPECT_EQ((std::set<std::string>{"p.mzt"}), files()) << "nothing written";
    }
  }
  // The mzt file mcconv writes for `input`: what a recording of it must give.
  Bytes as_mzt(const std::string& input) {
    mcconv({"convert", "--to", "mzt", "-f", "-o", "expected.mzt", input});
    return read("expected.mzt");
  }
};

#endif  // TESTS_SOUND_FIXTURE_H_

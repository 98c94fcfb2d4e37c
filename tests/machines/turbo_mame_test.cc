// Turbo tapes in MAME's MZ-700 (0.251), where code in RAM runs with the
// machine's own timing: the bench's loader starts our turbo loader's
// record, which reads a program at 2 and 3 times the speed; the program
// leaves a mark and halts, and the mark is read at the end.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "command_runner.h"
#include "machines/mame_machine.h"
#include "machines/test_machines.h"

namespace {

namespace fs = std::filesystem;

constexpr unsigned kMark = 0x5F00;

void write_marking_program(const std::string& path) {
  // ld a,A5h; ld (mark),a; halt; then 8 KiB of bytes to read.
  std::vector<unsigned char> data = {0x3E, 0xA5, 0x32, kMark & 0xFF, kMark >> 8, 0x76};
  for (unsigned i = 0; data.size() < 8192; ++i) data.push_back(static_cast<unsigned char>(i * 13 + 1));
  std::vector<unsigned char> file(128, 0);
  file[0] = 0x01;
  const char name[] = "TURBO\r";
  std::copy(name, name + 6, file.begin() + 1);
  const unsigned values[] = {static_cast<unsigned>(data.size()), 0x1200, 0x1200};
  for (int i = 0; i < 3; ++i) file[18 + 2 * i] = values[i] & 0xFF, file[19 + 2 * i] = values[i] >> 8;
  file.insert(file.end(), data.begin(), data.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

TEST(TurboMame, TheProgramStartsAtTwoAndThreeTimes) {
  const std::string mame = find_mame();
  if (mame.empty()) GTEST_SKIP() << "MAME is not installed (Debian: apt install mame)";
  const fs::path dir = fs::path(::testing::TempDir()) / "turbo-mame";
  fs::create_directories(dir);
  write_marking_program((dir / "mark.mzt").string());
  for (const char* speed : {"2", "3"}) {
    SCOPED_TRACE(std::string(speed) + "x");
    const std::string wav = (dir / "tape.wav").string();
    std::remove(wav.c_str());
    const CommandResult made =
        run_program(dir.string(), command_path("mcconv"),
                    {"convert", "--to", "wav", "--turbo", speed, "-o", wav, (dir / "mark.mzt").string()});
    ASSERT_EQ(0, made.status) << made.err;
    MameOptions options;
    options.next_program = false;  // the bench's loader starts our loader
    options.seconds = 60;          // the tape is about 45 s at 2x
    options.peek = static_cast<int>(kMark);
    const MameRun run =
        run_mame(mame, *find_test_machine("mz700"), std::string(CONVERTER_LOADER_DIR) + "/mz700-1z013a-early.rom", wav,
                 (dir / "run").string(), options);
    ASSERT_TRUE(run.finished) << run.log;
    EXPECT_EQ(0xA5, run.peek) << "the program's mark is not in memory";
    // mcconv reads the program MAME ran from the same sound.
    const std::string read = (dir / "read.mzt").string();
    std::remove(read.c_str());
    const CommandResult back =
        run_program(dir.string(), command_path("mcconv"), {"convert", "--to", "mzt", "-o", read, wav});
    EXPECT_EQ(0, back.status) << back.err;
    std::ifstream written((dir / "mark.mzt").string(), std::ios::binary), got(read, std::ios::binary);
    EXPECT_TRUE(std::equal(std::istreambuf_iterator<char>(written), std::istreambuf_iterator<char>(),
                           std::istreambuf_iterator<char>(got), std::istreambuf_iterator<char>()));
  }
  fs::remove_all(dir);
}

}  // namespace

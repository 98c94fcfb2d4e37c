// Turbo tapes on the emulated machines: our loader of the machines' bench
// (in place of the MZ-700's monitor) loads the turbo loader's record from
// the standard signal and jumps to it; the turbo loader reads the program
// at 2 or 3 times the speed, and starts it.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "command_runner.h"
#include "machines/tape_levels.h"
#include "machines/test_machines.h"
#include "machines/z80_machine.h"
#include "pulse_player.h"

namespace {

std::vector<unsigned char> file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A file of this test's own: ctest runs each test of the file as a process
// of its own, side by side, and a name they shared would be raced for.
std::string temporary(const char* name) {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return ::testing::TempDir() + "turbo_" + std::to_string(getpid()) + "_" + test->name() + "_" + name;
}

const char* realfiles_dir() {
  const char* dir = std::getenv("CONVERTER_REALFILES_DIR");
  return dir != nullptr && *dir != '\0' ? dir : CONVERTER_REALFILES_DIR;
}

// The run of `mzt`'s first record as a turbo tape at `speed`, on the
// MZ-700 with the bench's loader (the early end of its read window);
// `exec`, where given, in place of the record's execution address. With
// `pulse_file`, the tape is written as one (lep, l50) and played at `rate`
// by the tests' player of pulse files.
MachineRun run_turbo(const std::string& mzt, const char* speed, const char* rate, const char* exec = nullptr,
                     const char* pulse_file = nullptr) {
  const std::string wav = temporary("tape.wav"), pulses = temporary("tape.pulses");
  std::remove(wav.c_str());
  std::vector<std::string> args = {"convert", "--to", "wav", "--turbo", speed, "--rate", rate, "-o", wav, mzt};
  if (pulse_file != nullptr) args = {"convert", "--to", pulse_file, "--turbo", speed, "-f", "-o", pulses, mzt};
  if (exec != nullptr) args.insert(args.begin() + 1, {"--exec", exec});
  const CommandResult made = run_program(::testing::TempDir(), command_path("mcconv"), args);
  EXPECT_GE(2, made.status) << made.err;
  if (pulse_file != nullptr) {
    const std::vector<unsigned char> file = file_bytes(pulses);
    const unsigned unit_us = std::string(pulse_file) == "l50" ? 50 : 16;
    std::ofstream(wav, std::ios::binary) << played_pulse_file(std::string(file.begin(), file.end()), unit_us,
                                                              static_cast<unsigned>(std::stoul(rate)));
  }
  TapeLevels tape;
  std::string error;
  EXPECT_TRUE(read_tape_levels(wav, tape, error)) << error;
  MachineOptions options;
  options.next_program = false;  // the bench's loader starts what it loaded: our turbo loader
  return run_machine(*find_test_machine("mz700"),
                     file_bytes(std::string(CONVERTER_LOADER_DIR) + "/mz700-1z013a-early.rom"), tape, options);
}

// What mcconv reads back from the tape run_turbo made: the program as an
// mzt file, empty where it reads none.
std::vector<unsigned char> read_back() {
  const std::string mzt = temporary("read.mzt");
  std::remove(mzt.c_str());
  const CommandResult read = run_program(::testing::TempDir(), command_path("mcconv"),
                                         {"convert", "--to", "mzt", "-o", mzt, temporary("tape.wav")});
  EXPECT_EQ(0, read.status) << read.err;
  return file_bytes(mzt);
}

// The bytes the machine loaded at `load` are those mcconv reads from the
// same sound: its reader and the machine's loader agree.
void expect_machine_and_reader_agree(const MachineRun& run, std::size_t load) {
  const std::vector<unsigned char> read = read_back();
  ASSERT_GT(read.size(), 128u);
  EXPECT_TRUE(std::equal(read.begin() + 128, read.end(), run.memory.begin() + static_cast<long>(load)))
      << "the machine loaded other bytes than mcconv reads";
}

void write_mzt(const std::string& path, unsigned load, const std::vector<unsigned char>& data) {
  std::vector<unsigned char> file(128, 0);
  file[0] = 0x01;
  const char name[] = "TURBO\r";
  std::copy(name, name + 6, file.begin() + 1);
  const unsigned size = static_cast<unsigned>(data.size());
  const unsigned values[] = {size, load, load};
  for (int i = 0; i < 3; ++i) file[18 + 2 * i] = values[i] & 0xFF, file[19 + 2 * i] = values[i] >> 8;
  file.insert(file.end(), data.begin(), data.end());
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
}

// A program that marks that it ran and halts: the jump to its start is
// seen, not only its bytes in memory. It fills the user area but for its
// last 256 bytes, where it puts the mark.
TEST(TurboMachines, TheProgramStartsAfterTheTurboLoaderReadIt) {
  constexpr unsigned kMark = 0xCF80;
  std::vector<unsigned char> data = {0x3E, 0xA5, 0x32, kMark & 0xFF, kMark >> 8, 0x76};  // ld a,A5h; ld (mark),a; halt
  for (unsigned i = 0; data.size() < 0xCF00 - 0x1200; ++i) data.push_back(static_cast<unsigned char>(i * 7 + 3));
  const std::string mzt = temporary("mark.mzt");
  write_mzt(mzt, 0x1200, data);
  for (const char* speed : {"2", "3"}) {
    SCOPED_TRACE(std::string(speed) + "x");
    const MachineRun run = run_turbo(mzt, speed, "88200");
    ASSERT_FALSE(run.programs.empty());
    EXPECT_EQ(0x1200u, run.programs[0].status.exec_at) << "the bench's loader starts our loader";
    EXPECT_TRUE(run.halted);
    ASSERT_EQ(65536u, run.memory.size());
    EXPECT_EQ(0xA5, run.memory[kMark]) << "the program ran";
    EXPECT_TRUE(std::equal(data.begin(), data.end(), run.memory.begin() + 0x1200));
    expect_machine_and_reader_agree(run, 0x1200);  // the mark is past the program's end
  }
}

// Every real program: its bytes where it loads. Most of them change their
// own bytes once they run, so each is sent with 0000h for its execution
// address: our loader jumps back into the bench's loader, which waits for
// a tape that has ended (the jump to a program's start is the test above).
TEST(TurboMachines, EveryRealProgramLoadsAtTwoAndThreeTimes) {
  const std::string folder = std::string(realfiles_dir()) + "/mzt";
  std::ifstream probe(folder + "/snail_ram-check.mzt");
  if (!probe) GTEST_SKIP() << "no real files in " << folder;
  for (const char* name :
       {"snail_8253-test", "snail_Baryon", "snail_Baryon-2", "snail_ST-2.1.16", "snail_joystick-mz1x03-test",
        "snail_memory-dirtinizer", "snail_ram-check", "snail_sound-test1", "snail_sound-test4", "snail_test-sccz",
        "snail_test-sdcc", "takamin_CPIR"}) {
    const std::string mzt = folder + "/" + name + ".mzt";
    const std::vector<unsigned char> file = file_bytes(mzt);
    const std::size_t size = file[18] | file[19] << 8, load = file[20] | file[21] << 8;
    for (const char* speed : {"2", "3"}) {
      for (const char* rate : {"44100", "88200"}) {
        if (std::string(speed) == "3" && std::string(rate) == "44100") continue;  // 3x: at 88.2 kHz
        SCOPED_TRACE(std::string(name) + " at " + speed + "x, " + rate);
        const MachineRun run = run_turbo(mzt, speed, rate, "0");
        ASSERT_EQ(65536u, run.memory.size());
        EXPECT_TRUE(std::equal(file.begin() + 128, file.begin() + 128 + static_cast<long>(size),
                               run.memory.begin() + static_cast<long>(load)));
        expect_machine_and_reader_agree(run, load);
      }
    }
  }
}

// Our turbo tapes as pulse files of 16 us units, played by a player
// written from the format's rules (tests/pulse_player.h), at 2x: every real
// program's bytes where it loads, each sent with 0000h for its execution
// address as above.
TEST(TurboMachines, EveryRealProgramLoadsAtTwoTimesFromItsPulseFile) {
  const std::string folder = std::string(realfiles_dir()) + "/mzt";
  std::ifstream probe(folder + "/snail_ram-check.mzt");
  if (!probe) GTEST_SKIP() << "no real files in " << folder;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string mzt = entry.path().string();
    const std::vector<unsigned char> file = file_bytes(mzt);
    const std::size_t size = file[18] | file[19] << 8, load = file[20] | file[21] << 8;
    for (const char* rate : {"44100", "88200"}) {
      SCOPED_TRACE(mzt + ", played at " + rate);
      const MachineRun run = run_turbo(mzt, "2", rate, "0", "lep");
      ASSERT_EQ(65536u, run.memory.size());
      EXPECT_TRUE(std::equal(file.begin() + 128, file.begin() + 128 + static_cast<long>(size),
                             run.memory.begin() + static_cast<long>(load)));
    }
  }
}

}  // namespace

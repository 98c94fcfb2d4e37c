// A bare Z80 (libz80ex) with our ROM at 0000h, the machine's RAM and its
// tape input: each read of the tape's address is answered with the WAV's
// level at that read's T-state. No other chip and no wait states.
#ifndef TESTS_MACHINES_Z80_MACHINE_H_
#define TESTS_MACHINES_Z80_MACHINE_H_

#include <cstdint>
#include <string>
#include <vector>

#include "machines/tape_levels.h"
#include "machines/test_machines.h"

// The loader's status block, as it leaves it (tests/machines/README.md).
constexpr unsigned kStatusSize = 21;
enum LoaderState : unsigned char { kSeekingHeader, kReadingHeader, kSeekingData, kReadingData, kLoaded, kFailed };

struct StatusBlock {
  unsigned state, fault, ends, header_copy, data_copy;
  unsigned header_diffs, data_diffs;  // FFFFh: the second copy not read; FFFEh: not whole
  unsigned sum_read, sum_counted;
  unsigned data_at, exec_at;
};

// One program as the loader ended it (or as the tape's end found it).
struct MachineProgram {
  StatusBlock status;
  unsigned char header[128];
  std::vector<unsigned char> data;  // SIZE bytes from where the loader put them
  double at_seconds;                // the tape's time when it ended
};

struct MachineOptions {
  // true: the loader looks for the next program after each (several
  // programs in one run); false: it starts the program it loaded, which runs
  // until it halts or the tape has ended and `extra_seconds` more passed.
  bool next_program = true;
  double extra_seconds = 0.5;
};

struct MachineRun {
  std::vector<MachineProgram> programs;                 // loaded or failed, then one cut short
  double read_point_min_us = 0, read_point_max_us = 0;  // after the rising edge, in blocks
  std::uint64_t reads_at_read_point = 0;
  bool halted = false;
  double seconds = 0;                 // emulated
  std::vector<unsigned char> memory;  // all 64 KiB at the end
};

// Runs `rom` on `machine` with the tape `tape` playing from the start.
MachineRun run_machine(const TestMachine& machine, const std::vector<unsigned char>& rom, const TapeLevels& tape,
                       const MachineOptions& options);

// Reads a status block from memory at `at`.
StatusBlock read_status(const unsigned char* at);

// "loaded", "failed: checksum wrong", ...: a program's outcome in words.
std::string describe(const MachineProgram& program);

#endif  // TESTS_MACHINES_Z80_MACHINE_H_

// MAME as the second model of the machines: our loader's ROM in place of
// the machine's monitor (or IPL), a WAV in its cassette, and mame_run.lua
// writing what the loader ended with.
#ifndef TESTS_MACHINES_MAME_MACHINE_H_
#define TESTS_MACHINES_MAME_MACHINE_H_

#include <string>
#include <vector>

#include "machines/test_machines.h"
#include "machines/z80_machine.h"

// Where MAME is ($CONVERTER_MAME, else mame or /usr/games/mame), or empty.
std::string find_mame();

struct MameRun {
  bool finished = false;                 // the script wrote its results (whatever MAME's exit status)
  std::vector<MachineProgram> programs;  // ended, then one cut short by the tape's end
  int peek = -1;                         // the byte at MameOptions::peek, at the end
  std::string log;                       // what went wrong, for a failure's message
};

struct MameOptions {
  bool next_program = true;
  double seconds = 30;  // emulated
  int peek = -1;        // an address to read at the end
};

// Runs `rom` (a file) on the machine's MAME driver with `wav` in the cassette.
// `folder` is a scratch folder of the caller's.
MameRun run_mame(const std::string& mame, const TestMachine& machine, const std::string& rom, const std::string& wav,
                 const std::string& folder, const MameOptions& options);

#endif  // TESTS_MACHINES_MAME_MACHINE_H_

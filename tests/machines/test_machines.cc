// The rows of the emulated machines.
#include "machines/test_machines.h"

#include <cstring>

namespace {

// The tape bit of the MZ-700, MZ-800 and MZ-80K is bit 5 of the 8255's port
// C at E002h; the B series' is bit 6 of I/O port E1h (its 8255's port B),
// once the 8255's mode is set.
const TestMachine kMachines[] = {
    {"mz700", "mz700", "mz700", "1Z-013A", 3546894, false, 0xE002, 0x20, 0, 0, 0x1000, 0xCFFF, 0x1000, 0x00, 4096,
     &kStandardSignal},
    {"mz700j", "mz700", "mz700", "1Z-009A", 3546894, false, 0xE002, 0x20, 0, 0, 0x1000, 0xCFFF, 0x1000, 0x00, 4096,
     &kStandardSignal},
    {"mz800", "mz800", "mz800", "1Z-013B", 3546894, false, 0xE002, 0x20, 0, 0, 0x1000, 0xCFFF, 0x1000, 0x00, 16384,
     &kStandardSignal},
    {"mz80k", "mz80k", "mz80k", "SP-1002", 2000000, false, 0xE002, 0x20, 0, 0, 0x1000, 0xCFFF, 0x1000, 0x00, 4096,
     &kStandardSignal},
    {"mz80b", "mz80b", "mz80b", "IPL", 3546894, true, 0xE1, 0x40, 0x9B, 0xE3, 0x8000, 0xFFFF, 0x8000, 0x80, 2048,
     &kMz80bSignal},
    {"mz2000", "mz2000", "mz80b", "IPL", 3546894, true, 0xE1, 0x40, 0x9B, 0xE3, 0x8000, 0xFFFF, 0x8000, 0x80, 2048,
     &kMz80bSignal},
};

}  // namespace

const TestMachine* test_machines(std::size_t& count) {
  count = sizeof kMachines / sizeof kMachines[0];
  return kMachines;
}

const TestMachine* find_test_machine(const char* name) {
  for (const TestMachine& m : kMachines) {
    if (std::strcmp(m.name, name) == 0) return &m;
  }
  return nullptr;
}

const ReadWindow* machine_window(const TestMachine& machine) {
  std::size_t count = 0;
  const ReadWindow* windows = read_windows(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (std::strcmp(windows[i].machine, machine.window) == 0 && std::strcmp(windows[i].rom, machine.rom) == 0) {
      return &windows[i];
    }
  }
  return nullptr;
}

// From the poll's read to the read point's: the rest of the poll's read
// (LD A,(nn) 13 T or IN A,(n) 11 T, less the T-states before its read,
// which the read point's own read adds back), AND n 7, JR not taken 7,
// LD B,n 7, and the loop's last DJNZ 8 less its 13.
unsigned read_point_fixed_t(const TestMachine& machine) { return (machine.tape_io ? 11 : 13) + 7 + 7 + 7 - 5; }

// The poll: the read, AND n 7, JR taken 12.
unsigned poll_period_t(const TestMachine& machine) { return (machine.tape_io ? 11 : 13) + 7 + 12; }

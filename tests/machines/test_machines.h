// The emulated machines of the tests: what the harness and the builds of
// our loader need of each (clock, memory, where the tape is read), one row
// a machine. The read windows themselves are the tape layer's table.
#ifndef TESTS_MACHINES_TEST_MACHINES_H_
#define TESTS_MACHINES_TEST_MACHINES_H_

#include <cstddef>

#include "tape/signal_table.h"

struct TestMachine {
  const char* name;    // "mz700": the loader builds are NAME-ROM-early, -late
  const char* driver;  // MAME's driver that runs it
  const char* window;  // the tape table's window: its machine and rom
  const char* rom;     // "1Z-013A"
  unsigned clock_hz;   // the Z80's, as MAME runs it
  bool tape_io;        // the tape bit is on an I/O port (else in memory)
  unsigned tape_port;  // the address (or I/O port) of the tape bit
  unsigned tape_mask;
  unsigned ppi_mode, ppi_port;  // a mode written to the 8255 first (0: none)
  unsigned ram_from, ram_to;    // RAM the CPU sees with our ROM in place
  unsigned work;                // the loader's status block, stack and header
  unsigned load_high;           // ORed into the load and execution addresses
  unsigned rom_size;            // the size MAME wants for the file
  const TapeSignal* signal;
};

// Every machine: `count` of them.
const TestMachine* test_machines(std::size_t& count);

// The machine called `name`, or null.
const TestMachine* find_test_machine(const char* name);

// The tape table's read window of `machine`, or null.
const ReadWindow* machine_window(const TestMachine& machine);

// The T-states from the poll that sees the level high to the read at the
// read point, less the delay loop's, and the poll loop's period: the read
// point falls between the fixed part and the fixed part plus the period.
unsigned read_point_fixed_t(const TestMachine& machine);
unsigned poll_period_t(const TestMachine& machine);

#endif  // TESTS_MACHINES_TEST_MACHINES_H_

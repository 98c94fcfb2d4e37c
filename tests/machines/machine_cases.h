// The cases the emulated machines are tried on: one row each, with the
// result expected of it written in the row, and the programs the test
// makes (a byte, the largest that fits, runs of 80-FF, ...).
#ifndef TESTS_MACHINES_MACHINE_CASES_H_
#define TESTS_MACHINES_MACHINE_CASES_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "machines/tape_levels.h"
#include "machines/test_machines.h"
#include "machines/z80_machine.h"

// A fault put into the sound after it is written (in the first program's
// data block, of the size of the case's first program).
enum class Fault {
  none,
  data_bit,                   // a bit of the middle byte the other kind, in the first copy
  data_bit_both_copies,       // the same bit in both copies
  checksum_bit,               // the checksum's top bit the other kind
  short_start_pulse,          // the middle byte's start pulse short
  cut_in_data,                // the tape ends at the middle byte
  first_copy_bit_second_cut,  // a bit of the first copy, and the tape ends in the second
};

struct MachineCase {
  const char* name;
  bool b_series;                     // for the B series' loaders (else the standard machines')
  std::vector<std::string> inputs;   // "real": every real file; else a program of generated_program
  std::vector<std::string> options;  // for mcconv join --to wav
  unsigned rate;
  std::string sox;  // effects sox puts on the sound first, or none
  Fault fault;
  bool take_over;      // the loader starts the program, which must run
  bool loads;          // expected: every program loads as written (else: not all do)
  const char* except;  // builds (by the start of their name) that give the other result
  const char* why;
  bool needs_real_files;
  // Where given, the tape is written as this pulse file (lep, l50) and
  // played into the sound at `rate` by the tests' player of pulse files.
  const char* pulse_file = nullptr;
};

const std::vector<MachineCase>& machine_cases();

// One case on one build of the loader.
struct CaseOnBuild {
  std::size_t case_index;
  const TestMachine* machine;
  bool late;
};

std::vector<CaseOnBuild> cases_on_builds();
std::string case_test_name(const CaseOnBuild& param);
// `name` with every character but letters and digits as '_', as gtest wants.
std::string as_test_name(std::string name);
void PrintTo(const CaseOnBuild& param, std::ostream* out);

// The result expected of the case on the build called `build`.
bool expect_loads(const MachineCase& c, const std::string& build);

// A generated program as an mzt file, at addresses of the machine's RAM;
// its data block's size.
std::string generated_program(const std::string& name, const TestMachine& machine);
std::size_t generated_size(const std::string& name, const TestMachine& machine);

// Puts the fault into the tape of a program of `size` data bytes.
void apply_fault(Fault fault, const TapeSignal& signal, std::size_t size, TapeLevels& tape);

// Whether the program that takes over ran: its mark in memory, at this
// offset from its load address.
constexpr unsigned kMarkOffset = 0x20;
bool took_over(const MachineRun& run, const TestMachine& machine);

#endif  // TESTS_MACHINES_MACHINE_CASES_H_

// What a case's run needs, for either back end: its tape, made by mcconv
// (through sox, with its fault put in), the records it was made from, and
// the judgement of what the machine loaded against them.
#ifndef TESTS_MACHINES_CASE_TAPES_H_
#define TESTS_MACHINES_CASE_TAPES_H_

#include <filesystem>
#include <string>
#include <vector>

#include "machines/machine_cases.h"
#include "machines/tape_levels.h"
#include "machines/test_machines.h"
#include "machines/z80_machine.h"

using Bytes = std::string;

// Where the real files are ($CONVERTER_REALFILES_DIR, else the build's).
std::filesystem::path real_files();

struct CaseTape {
  TapeLevels levels;
  std::string wav;             // the sound as a file, for MAME
  std::vector<Bytes> records;  // each program's header and data, in order
};

// Makes the case's tape in `dir` for `machine`: with `few`, of the three
// smallest real files where the case takes every one. False, with a failure
// added, when it could not be made.
bool make_case_tape(const MachineCase& c, const TestMachine& machine, const std::filesystem::path& dir, bool few,
                    CaseTape& tape);

// Whether every record loaded, as written, and nothing else ended: a report
// of each program for the failure's message. A program that the loader
// took whose bytes differ from its record fails the test whatever the case
// expects.
bool loaded_whole(const std::vector<MachineProgram>& programs, const std::vector<Bytes>& records, std::string& report);

// The bytes of a build of the loader.
std::vector<unsigned char> rom_of(const std::string& build);
std::string rom_path(const std::string& build);

// A fresh scratch folder for one test.
std::filesystem::path scratch_folder(const std::string& name);

#endif  // TESTS_MACHINES_CASE_TAPES_H_

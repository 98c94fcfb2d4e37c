// The sound mcconv writes, played into emulated machines running our loader
// (libz80ex): a table of cases, each with the result expected of it, run on
// every build of the loader of the signal's machines, at both ends of each
// machine's read window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_runner.h"
#include "machines/loader_build.h"
#include "machines/machine_cases.h"
#include "machines/tape_edits.h"
#include "machines/z80_machine.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::string;

Bytes file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

fs::path real_files() {
  const char* dir = std::getenv("CONVERTER_REALFILES_DIR");
  return dir != nullptr && *dir != '\0' ? dir : CONVERTER_REALFILES_DIR;
}

// Every record of an mzt tape image: its header and its data block.
void add_records(const Bytes& image, std::vector<Bytes>& records) {
  for (std::size_t at = 0; at + 128 <= image.size();) {
    const std::size_t size = static_cast<unsigned char>(image[at + 18]) | static_cast<unsigned char>(image[at + 19])
                                                                              << 8;
    records.push_back(image.substr(at, 128 + size));
    at += 128 + size;
  }
}

// The inputs of a case as files in `dir`, and the records they hold.
std::vector<std::string> inputs(const MachineCase& c, const TestMachine& m, const fs::path& dir,
                                std::vector<Bytes>& records) {
  std::vector<std::string> files;
  for (const std::string& input : c.inputs) {
    if (input == "real") {
      std::vector<fs::path> real;
      for (const auto& entry : fs::directory_iterator(real_files() / "mzt")) real.push_back(entry.path());
      std::sort(real.begin(), real.end());
      for (const fs::path& path : real) files.push_back(path.string());
    } else {
      const fs::path path = dir / (input + ".mzt");
      std::ofstream(path, std::ios::binary) << generated_program(input, m);
      files.push_back(path.string());
    }
  }
  for (const std::string& file : files) add_records(file_bytes(file), records);
  return files;
}

const TapeSignal& signal_of(const MachineCase& c, const TestMachine& m) {
  for (const std::string& option : c.options) {
    if (option == "--fast") return kFastSignal;
  }
  return *m.signal;
}

// Makes the case's tape: mcconv's WAV, through sox where the case says,
// with its faults put in.
bool make_tape(const MachineCase& c, const TestMachine& m, const fs::path& dir, std::size_t size, TapeLevels& tape,
               std::vector<Bytes>& records) {
  std::vector<std::string> args = {"join", "--to", "wav", "-o", "tape.wav", "--rate", std::to_string(c.rate)};
  if (m.signal == &kMz80bSignal) args.insert(args.end(), {"--machine", "mz80b"});
  args.insert(args.end(), c.options.begin(), c.options.end());
  for (const std::string& file : inputs(c, m, dir, records)) args.push_back(file);
  const CommandResult made = run_program(dir.string(), command_path("mcconv"), args);
  EXPECT_TRUE(made.status == 0 || made.status == 2) << made.err;
  std::string wav = "tape.wav";
  if (!c.sox.empty()) {
    const std::string command = "cd '" + dir.string() + "' && sox tape.wav sox.wav " + c.sox;
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    wav = "sox.wav";
  }
  std::string error;
  if (!read_tape_levels((dir / wav).string(), tape, error)) {
    ADD_FAILURE() << error;
    return false;
  }
  apply_fault(c.fault, signal_of(c, m), size, tape);
  return true;
}

std::vector<unsigned char> rom_of(const std::string& build) {
  const Bytes bytes = file_bytes(fs::path(CONVERTER_LOADER_DIR) / (build + ".rom"));
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// How many programs loaded as written; a program the loader took whose bytes
// are not the record's (a false load) fails the test at once.
std::size_t loaded_right(const MachineRun& run, const std::vector<Bytes>& records, std::string& report) {
  std::size_t right = 0, next = 0;
  for (const MachineProgram& p : run.programs) {
    const Bytes got = Bytes(reinterpret_cast<const char*>(p.header), 128) +
                      Bytes(reinterpret_cast<const char*>(p.data.data()), p.data.size());
    char line[128];
    std::snprintf(line, sizeof line, "  program at %.1f s: %s\n", p.at_seconds, describe(p).c_str());
    report += line;
    if (p.status.state != kLoaded) continue;
    while (next < records.size() && records[next].compare(0, 128, got, 0, 128) != 0) ++next;
    EXPECT_TRUE(next < records.size() && records[next] == got) << "loaded, but not as written:\n" << report;
    if (next < records.size() && records[next] == got) ++right, ++next;
  }
  return right;
}

class Machines : public testing::TestWithParam<CaseOnBuild> {};

TEST_P(Machines, LoadAsExpected) {
  const CaseOnBuild& param = GetParam();
  const MachineCase& c = machine_cases()[param.case_index];
  const TestMachine& m = *param.machine;
  if (c.needs_real_files && !fs::is_directory(real_files() / "mzt"))
    GTEST_SKIP() << "no real files at " << real_files();
  if (!c.sox.empty() && std::system("sox --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";
  LoaderBuild build;
  ASSERT_TRUE(plan_build(m, param.late, build));
  const std::vector<unsigned char> rom = rom_of(build.name);
  ASSERT_FALSE(rom.empty()) << build.name;

  const fs::path dir = fs::temp_directory_path() / ("mcconv-machines-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<Bytes> records;
  TapeLevels tape;
  const std::size_t size = c.inputs.empty() ? 0 : generated_size(c.inputs[0], m);
  const bool made = make_tape(c, m, dir, size, tape, records);
  fs::remove_all(dir);
  ASSERT_TRUE(made);

  MachineOptions options;
  options.next_program = !c.take_over;
  const MachineRun run = run_machine(m, rom, tape, options);
  std::string report;
  const std::size_t right = loaded_right(run, records, report);
  const bool loads = right == records.size() && run.programs.size() == records.size();
  const bool expected = expect_loads(c, build.name);
  EXPECT_EQ(expected, loads) << c.name << " on " << build.name << ": " << right << " of " << records.size()
                             << " programs loaded\n"
                             << report << "expected: " << c.why;

  // The read points this build was made for, in every block of a tape that
  // loads at its own speed (on a fast one, or after a fault, the loader may
  // come back after the next rise, and see it late).
  const ReadWindow& window = *machine_window(m);
  if (expected && c.sox.empty() && c.fault == Fault::none) {
    ASSERT_GT(run.reads_at_read_point, 0u);
    EXPECT_GE(run.read_point_min_us, window.from_us - 0.05) << build.name;
    EXPECT_LE(run.read_point_max_us, window.to_us + 0.05) << build.name;
  }
  if (c.take_over && expected) {
    EXPECT_TRUE(run.halted) << "the program did not take over";
    EXPECT_TRUE(took_over(run, m)) << "the program's mark is not in memory";
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, Machines, testing::ValuesIn(cases_on_builds()),
                         [](const testing::TestParamInfo<CaseOnBuild>& info) { return case_test_name(info.param); });

}  // namespace

// The sound mcconv writes, played into emulated machines running our loader
// (libz80ex): a table of cases, each with the result expected of it, run on
// every build of the loader of the signal's machines, at both ends of each
// machine's read window.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "machines/case_tapes.h"
#include "machines/loader_build.h"
#include "machines/machine_cases.h"
#include "machines/z80_machine.h"

namespace fs = std::filesystem;

namespace {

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

  const fs::path dir = scratch_folder("machines");
  CaseTape tape;
  const bool made = make_case_tape(c, m, dir, false, tape);
  fs::remove_all(dir);
  ASSERT_TRUE(made);

  MachineOptions options;
  options.next_program = !c.take_over;
  const MachineRun run = run_machine(m, rom, tape.levels, options);
  std::string report;
  const bool loads = loaded_whole(run.programs, tape.records, report);
  const bool expected = expect_loads(c, build.name);
  EXPECT_EQ(expected, loads) << c.name << " on " << build.name << ":\n" << report << "expected: " << c.why;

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

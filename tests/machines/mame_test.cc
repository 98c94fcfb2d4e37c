// A subset of the cases, of every kind, in MAME: the whole machine as an
// independent model, our loader in place of its monitor (or IPL). A run is
// judged by what mame_run.lua wrote, not by MAME's exit status. Where the
// case takes every real file, MAME gets the three smallest (its minutes of
// tape would take MAME minutes too).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "machines/case_tapes.h"
#include "machines/loader_build.h"
#include "machines/mame_machine.h"

namespace fs = std::filesystem;

namespace {

struct MameCase {
  const char* row;    // a row of machine_cases()
  bool b_series;      // of the B series' rows
  const char* build;  // the loader build, which names the machine
};

const MameCase kMameCases[] = {
    // Real files, each signal.
    {"standard_44k", false, "mz700-1z013a-early"},
    {"standard_44k", false, "mz700-1z013a-late"},
    {"standard_48k", false, "mz700j-1z009a-late"},
    {"standard_22k", false, "mz800-1z013b-early"},
    {"standard_96k", false, "mz800-1z013b-late"},
    {"standard_44k", false, "mz80k-sp1002-early"},
    {"standard_44k", false, "mz80k-sp1002-late"},
    {"standard_8k", false, "mz700j-1z009a-early"},
    {"fast_48k", false, "mz700-1z013a-late"},
    {"fast_192k", false, "mz80k-sp1002-early"},
    {"custom_8k", false, "mz700j-1z009a-late"},
    {"custom_44k", false, "mz800-1z013b-early"},
    {"mz80b_44k", true, "mz80b-ipl-early"},
    {"mz80b_48k", true, "mz80b-ipl-late"},
    {"mz80b_22k", true, "mz2000-ipl-early"},
    {"mz80b_96k", true, "mz2000-ipl-late"},
    {"mz80b_custom_44k", true, "mz80b-ipl-late"},
    {"pulse_file_lep_44k", false, "mz700-1z013a-early"},
    // Programs made here.
    {"one_byte", false, "mz700-1z013a-early"},
    {"ram_top", false, "mz800-1z013b-late"},
    {"runs_80_ff", false, "mz80k-sp1002-late"},
    {"ones", true, "mz80b-ipl-early"},
    {"ram_top", true, "mz2000-ipl-late"},
    // Faults that must fail.
    {"bit_flipped", false, "mz700-1z013a-late"},
    {"bit_flipped_in_both_copies", false, "mz800-1z013b-early"},
    {"short_start_pulse", true, "mz80b-ipl-late"},
    {"copy_cut_off", false, "mz80k-sp1002-early"},
    {"long_before_read_point", false, "mz700j-1z009a-early"},
    {"short_after_read_point", true, "mz2000-ipl-early"},
    {"tape_30_percent_fast", false, "mz700-1z013a-early"},
    {"tape_30_percent_fast", true, "mz80b-ipl-early"},
    // Variations that must load.
    {"first_copy_bit_flipped", false, "mz700-1z013a-early"},
    {"tape_8_percent_fast", false, "mz800-1z013b-late"},
    {"tape_8_percent_slow", true, "mz80b-ipl-late"},
    {"inverted", false, "mz700-1z013a-late"},
    {"inverted", true, "mz80b-ipl-early"},
    {"takes_over", false, "mz700-1z013a-early"},
    {"takes_over", true, "mz80b-ipl-late"},
};

void PrintTo(const MameCase& c, std::ostream* out) { *out << c.row << " on " << c.build; }

const MachineCase* find_row(const MameCase& m) {
  for (const MachineCase& c : machine_cases()) {
    if (std::strcmp(c.name, m.row) == 0 && c.b_series == m.b_series) return &c;
  }
  return nullptr;
}

const TestMachine* machine_of(const std::string& build) {
  return find_test_machine(build.substr(0, build.find('-')).c_str());
}

class Mame : public testing::TestWithParam<MameCase> {};

TEST_P(Mame, LoadAsExpected) {
  const MameCase& param = GetParam();
  const MachineCase* c = find_row(param);
  const TestMachine* m = machine_of(param.build);
  ASSERT_TRUE(c != nullptr && m != nullptr) << param.row << " on " << param.build;
  const std::string mame = find_mame();
  if (mame.empty()) GTEST_SKIP() << "MAME is not installed (Debian: apt install mame)";
  if (c->needs_real_files && !fs::is_directory(real_files() / "mzt")) GTEST_SKIP() << "no real files";
  if (!c->sox.empty() && std::system("sox --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "sox is not installed";

  const fs::path dir = scratch_folder(std::string("mame-") + param.build);
  CaseTape tape;
  ASSERT_TRUE(make_case_tape(*c, *m, dir, true, tape));
  MameOptions options;
  options.next_program = !c->take_over;
  options.seconds = static_cast<double>(tape.levels.samples) / tape.levels.rate + 1;
  const unsigned mark = m->ram_from + 0x200 + kMarkOffset;  // where the program that takes over leaves its mark
  if (c->take_over) options.peek = static_cast<int>(mark);
  const MameRun run = run_mame(mame, *m, rom_path(param.build), tape.wav, dir.string(), options);
  fs::remove_all(dir);
  ASSERT_TRUE(run.finished) << run.log;

  std::string report;
  const bool loads = loaded_whole(run.programs, tape.records, report);
  const bool expected = expect_loads(*c, param.build);
  EXPECT_EQ(expected, loads) << param.row << " on " << param.build << " in MAME:\n" << report << "expected: " << c->why;
  if (c->take_over && expected) {
    EXPECT_EQ(0xA5, run.peek) << "the program's mark is not in memory";
  }
}

std::string name_of(const testing::TestParamInfo<MameCase>& info) {
  return as_test_name(std::string(info.param.b_series ? "b_" : "") + info.param.row + "_on_" + info.param.build);
}

INSTANTIATE_TEST_SUITE_P(Subset, Mame, testing::ValuesIn(kMameCases), name_of);

}  // namespace

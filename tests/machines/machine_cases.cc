// The table of cases, and the programs and faults they use.
#include "machines/machine_cases.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>

#include "machines/loader_build.h"
#include "machines/tape_edits.h"

namespace {

// These name the bare bools in the rows below, where a true or false in the wrong column would
// still compile.
constexpr bool kStd = false, kB = true;
constexpr bool kLoads = true, kFails = false;
constexpr bool kReal = true, kMade = false;

// At 8 kHz every edge falls on the nearest of samples 125 us apart, so a
// long pulse's 464 us high comes out 375 or 500 us: 375 is before the read
// point of the Japanese MZ-700 (375.8-393.0) and of the MZ-80K (from
// 359.5, to 376.5), after those of the MZ-700 and MZ-800. The B series'
// 340 and 170 us come out 250 or 375 and 125 or 250: no read point between.
constexpr const char* kStd8k = "mz700j mz80k";
// This reason goes with the exceptions in kStd8k: the rows that use it expect a load on every
// other build.
constexpr const char* kWhy8k =
    "every build loads it, but at 8 kHz a long pulse's high may come out 375 us, before the read point of the "
    "1Z-009A and the MZ-80K";
constexpr const char* kWhyB8k = "loads, but at 8 kHz the B series' pulses come out 250 us high, long and short alike";
constexpr const char* kCustom = "--pulses=500,500,250,250";   // the MZ-800's own writer's widths
constexpr const char* kCustomB = "--pulses=317,340,159,181";  // a development kit's widths for the B series
// At 8 kHz these widths are exactly 4 and 2 samples, so no edge is rounded and custom_8k needs no
// exceptions, unlike standard_8k.
constexpr const char* kWhyCustom = "500 us high is past every read point, 250 before, and a whole multiple of 125 us";

// Rows are filled by position. The text after the loads flag lists machines, separated by spaces,
// for which expect_loads turns that flag round; the text after it is the reason. A pulse file's
// format comes last, and rows that leave it out make a wav file.
std::vector<MachineCase> make_cases() {
  const std::vector<std::string> real = {"real"};
  const std::vector<std::string> none, fast = {"--fast"}, custom = {kCustom}, custom_b = {kCustomB};
  std::vector<MachineCase> cases = {
      // Every real file, joined into one tape, in every signal at every rate.
      {"standard_8k", kStd, real, none, 8000, "", Fault::none, false, kLoads, kStd8k, kWhy8k, kReal},
      {"standard_22k", kStd, real, none, 22050, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"standard_44k", kStd, real, none, 44100, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"standard_48k", kStd, real, none, 48000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"standard_96k", kStd, real, none, 96000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"standard_192k", kStd, real, none, 192000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"fast_8k", kStd, real, fast, 8000, "", Fault::none, false, kLoads, kStd8k, kWhy8k, kReal},
      {"fast_22k", kStd, real, fast, 22050, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"fast_44k", kStd, real, fast, 44100, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"fast_48k", kStd, real, fast, 48000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"fast_96k", kStd, real, fast, 96000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"fast_192k", kStd, real, fast, 192000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"custom_8k", kStd, real, custom, 8000, "", Fault::none, false, kLoads, "", kWhyCustom, kReal},
      {"custom_22k", kStd, real, custom, 22050, "", Fault::none, false, kLoads, "", kWhyCustom, kReal},
      {"custom_44k", kStd, real, custom, 44100, "", Fault::none, false, kLoads, "", kWhyCustom, kReal},
      {"custom_48k", kStd, real, custom, 48000, "", Fault::none, false, kLoads, "", kWhyCustom, kReal},
      {"custom_96k", kStd, real, custom, 96000, "", Fault::none, false, kLoads, "", kWhyCustom, kReal},
      {"custom_192k", kStd, real, custom, 192000, "", Fault::none, false, kLoads, "", kWhyCustom, kReal},
      {"mz80b_8k", kB, real, none, 8000, "", Fault::none, false, kLoads, "mz80b", kWhyB8k, kReal},
      {"mz80b_22k", kB, real, none, 22050, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"mz80b_44k", kB, real, none, 44100, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"mz80b_48k", kB, real, none, 48000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"mz80b_96k", kB, real, none, 96000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"mz80b_192k", kB, real, none, 192000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"mz80b_custom_8k", kB, real, custom_b, 8000, "", Fault::none, false, kLoads, "mz80b", kWhyB8k, kReal},
      {"mz80b_custom_22k", kB, real, custom_b, 22050, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"mz80b_custom_44k", kB, real, custom_b, 44100, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"mz80b_custom_48k", kB, real, custom_b, 48000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"mz80b_custom_96k", kB, real, custom_b, 96000, "", Fault::none, false, kLoads, "", "loads", kReal},
      {"mz80b_custom_192k", kB, real, custom_b, 192000, "", Fault::none, false, kLoads, "", "loads", kReal},
  };
  // Our pulse files of every real file, played by a player written from the
  // format's rules (tests/pulse_player.h): 16 us units make a long pulse's
  // high 464 us, 50 us units 450.
  cases.push_back(
      {"pulse_file_lep_44k", kStd, real, none, 44100, "", Fault::none, false, kLoads, "", "loads", kReal, "lep"});
  // The long pulse's 464 us are 29 units of 16 us, and 450 us are 9 units of 50 us. make_case_tape
  // chooses the unit by this last field.
  cases.push_back(
      {"pulse_file_l50_44k", kStd, real, none, 44100, "", Fault::none, false, kLoads, "", "loads", kReal, "l50"});
  // Programs made here, in each family's signal.
  for (const char* name : {"one_byte", "largest", "zeros", "ones", "runs_80_ff", "ram_top"}) {
    // Both families use the same case name here; case_test_name tells them apart with a prefix.
    for (bool b : {kStd, kB}) {
      cases.push_back({name, b, {name}, none, 44100, "", Fault::none, false, kLoads, "", "loads", kMade});
    }
  }
  // This program has 768 bytes, so apply_fault aims at byte 384, well inside the data and away
  // from the runs at either end.
  const std::vector<std::string> runs = {"runs_80_ff"};
  for (bool b : {kStd, kB}) {
    // Each block once: the standard machines' fast layout, the B series' own.
    const std::vector<std::string> once = b ? none : fast;
    // Widths are the long pulse's high and low, then the short one's. In long_before_read_point
    // the long pulse keeps its whole length, 330 + 628 = 464 + 494 = 958 us, and only its high
    // half is cut. The sox speeds are reciprocals: 1.428571 is 1 / 0.7 and brings 464 us down to
    // 325, while 1.086957 is 1 / 0.92 and leaves 427, still past the read points.
    const std::vector<MachineCase> faults = {
        {"bit_flipped", b, runs, once, 44100, "", Fault::data_bit, false, kFails, "", "checksum wrong", kMade},
        {"checksum_bit_flipped", b, runs, once, 44100, "", Fault::checksum_bit, false, kFails, "", "checksum wrong",
         kMade},
        {"short_start_pulse", b, runs, once, 44100, "", Fault::short_start_pulse, false, kFails, "",
         "a start pulse must be long", kMade},
        {"copy_cut_off", b, runs, once, 44100, "", Fault::cut_in_data, false, kFails, "", "the tape ends in the data",
         kMade},
        {"long_before_read_point",
         b,
         runs,
         {b ? "--pulses=230,450,170,170" : "--pulses=330,628,240,264"},
         44100,
         "",
         Fault::none,
         false,
         kFails,
         "",
         "a long pulse falls before every read point, so reads as short",
         kMade},
        {"short_after_read_point",
         b,
         runs,
         {b ? "--pulses=340,340,270,140" : "--pulses=464,494,400,150"},
         44100,
         "",
         Fault::none,
         false,
         kFails,
         "",
         "a short pulse is still high at every read point, so reads as long",
         kMade},
        {"tape_30_percent_fast", b, runs, none, 44100, "speed 1.428571", Fault::none, false, kFails, "",
         "every pulse 30 % shorter: a long one's high falls before every read point", kMade},
        {"tape_8_percent_fast", b, runs, none, 44100, "speed 1.086957", Fault::none, false, kLoads, "",
         "every pulse 8 % shorter", kMade},
        {"tape_8_percent_slow", b, runs, none, 44100, "speed 0.925926", Fault::none, false, kLoads, "",
         "every pulse 8 % longer", kMade},
        {"inverted", b, runs, none, 44100, "vol -1", Fault::none, false, kLoads, "",
         "the low halves are as long as the high ones", kMade},
        {"takes_over",
         b,
         {"takes_over"},
         none,
         44100,
         "",
         Fault::none,
         true,
         kLoads,
         "",
         "the program runs from its execution address",
         kMade},
    };
    cases.insert(cases.end(), faults.begin(), faults.end());
  }
  // Both copies: the second saves the first, but not when it is hit too.
  cases.push_back({"first_copy_bit_flipped", kStd, runs, none, 44100, "", Fault::data_bit, false, kLoads, "",
                   "the second copy is taken", kMade});
  // The two faults that reach into a second copy are for the standard machines without --fast,
  // since the other layouts used here have each block once.
  cases.push_back({"bit_flipped_in_both_copies", kStd, runs, none, 44100, "", Fault::data_bit_both_copies, false,
                   kFails, "", "checksum wrong in both copies", kMade});
  cases.push_back({"first_copy_bit_second_cut_off", kStd, runs, none, 44100, "", Fault::first_copy_bit_second_cut,
                   false, kFails, "", "the first copy is wrong and the tape ends in the second", kMade});
  return cases;
}

// The size and the place are separate: a size of 0 takes all the RAM a program may use, and to_top
// sets the load address from the end of RAM, leaving the offset out.
struct Generated {
  const char* name;
  unsigned offset;  // from the first address a program may take
  unsigned size;    // 0: to the top of RAM
  bool to_top;      // ends at the top of RAM
};

// With RAM at 1000h-CFFFh, largest would take 1200h-CFFFh, BE00h bytes, and ram_top the last 256
// from CF00h. The 32 of takes_over must stay the length of the code that take_over_program
// returns, because the header's size comes from here.
const Generated kGenerated[] = {
    {"one_byte", 0, 1, false},     {"largest", 0, 0, true},   {"zeros", 0, 1024, false},    {"ones", 0, 1024, false},
    {"runs_80_ff", 0, 768, false}, {"ram_top", 0, 256, true}, {"takes_over", 0, 32, false},
};

// An unknown name gives null, which generated_size turns into 0 and generated_program into an
// empty string.
const Generated* find_generated(const std::string& name) {
  for (const Generated& g : kGenerated) {
    if (name == g.name) return &g;
  }
  return nullptr;
}

// The loader's work area takes the first 200h bytes of RAM.
unsigned first_address(const TestMachine& m) { return m.ram_from + 0x200; }

unsigned load_address(const Generated& g, const TestMachine& m) {
  // The size is asked for, not read from the entry, because the entry's 0 stands for a size that
  // depends on the machine.
  const unsigned size = generated_size(g.name, m);
  return g.to_top ? m.ram_to + 1 - size : first_address(m) + g.offset;
}

// A mark written by the program that takes over, just after its 32 bytes;
// it starts at byte 8, after eight HALTs that a start at its load address
// hits.
std::string take_over_program(unsigned at) {
  // took_over looks for the mark from the first address a program may take, so this program must
  // load exactly there: its entry has offset 0 and does not go to the top.
  const unsigned mark = at + kMarkOffset;
  // 76h is the Z80's HALT. It fills the whole program, so a start anywhere but at byte 8 stops
  // before the mark is written or runs into no other code.
  std::string code(32, '\x76');
  // LD A,A5h, then LD (mark),A with the address low byte first, then HALT. These six bytes take
  // places 8 to 13, and the length stays 32.
  const unsigned char run[] = {
      0x3E, 0xA5, 0x32, static_cast<unsigned char>(mark & 0xFF), static_cast<unsigned char>(mark >> 8), 0x76};
  code.replace(8, sizeof run, reinterpret_cast<const char*>(run), sizeof run);
  return code;
}

std::string data_of(const std::string& name, unsigned size, unsigned at) {
  if (name == "zeros") return std::string(size, '\0');
  if (name == "ones") return std::string(size, '\xFF');
  if (name == "takes_over") return take_over_program(at);
  // Every name not handled above gets pseudo-random bytes, runs_80_ff included before its ends are
  // overwritten.
  std::string data(size, '\0');
  // The seed is fixed, so a program has the same bytes on every run and a failure can be repeated.
  unsigned seed = 12345;
  for (unsigned i = 0; i < size; ++i) {
    // The unsigned product wraps modulo 2 to the 32nd, as this kind of generator needs; a signed
    // one would be undefined on overflow.
    seed = seed * 1103515245u + 12345u;
    // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after a few
    // steps.
    data[i] = static_cast<char>(seed >> 16);
  }
  if (name == "runs_80_ff") {
    // Both ends count from 80h up to FFh: with 768 bytes, places 0-127 and 640-767. The size must
    // be at least 128, or the second index would wrap.
    for (unsigned i = 0; i < 128; ++i) data[i] = data[size - 128 + i] = static_cast<char>(0x80 + i);
  }
  return data;
}

}  // namespace

const std::vector<MachineCase>& machine_cases() {
  // The table is built on the first call and never changes, so the case_index in a CaseOnBuild and
  // references to its rows stay good for the whole run.
  static const std::vector<MachineCase> cases = make_cases();
  return cases;
}

// Each case is paired with the machines of its own family, and each of those with its early and
// its late build. A case for three machines thus becomes six tests.
std::vector<CaseOnBuild> cases_on_builds() {
  std::vector<CaseOnBuild> all;
  std::size_t count = 0;
  const TestMachine* machines = test_machines(count);
  for (std::size_t c = 0; c < machine_cases().size(); ++c) {
    for (std::size_t i = 0; i < count; ++i) {
      // The MZ-2000's build is the MZ-80B's byte for byte: it is for MAME.
      if (std::strcmp(machines[i].name, "mz2000") == 0) continue;
      // The two families have different signals, so a tape made for one is not tried on the other.
      if (machines[i].b_series != machine_cases()[c].b_series) continue;
      for (bool late : {false, true}) all.push_back({c, &machines[i], late});
    }
  }
  return all;
}

std::string case_test_name(const CaseOnBuild& param) {
  const MachineCase& c = machine_cases()[param.case_index];
  // The plan is worked out again only for the build's name: the case zeros on mz700-1z013a-early
  // becomes zeros_on_mz700_1z013a_early.
  LoaderBuild build;
  plan_build(*param.machine, param.late, build);
  return as_test_name(std::string(c.b_series ? "b_" : "") + c.name + "_on_" + build.name);
}

// GoogleTest takes only letters, digits and underscores in the name of a parameterized test. Names
// that differ only in other characters would become the same.
std::string as_test_name(std::string name) {
  for (char& ch : name) {
    // The cast matters where char is signed: isalnum is undefined for negative values other than
    // EOF.
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// GoogleTest finds this by the argument's type and prints the name in its messages; without it
// they would show the raw bytes of the struct.
void PrintTo(const CaseOnBuild& param, std::ostream* out) { *out << case_test_name(param); }

bool expect_loads(const MachineCase& c, const std::string& build) {
  // The added spaces put one after every name, so the search for a name's end always succeeds. An
  // empty list becomes two spaces, and the loop does not run.
  const std::string except = std::string(" ") + c.except + " ";
  for (std::size_t at = 0; (at = except.find_first_not_of(' ', at)) != std::string::npos;) {
    const std::size_t end = except.find(' ', at);
    // A name must match the build's up to its first dash: mz700 would not match a build that
    // starts with mz700j-. In the padded "mz700j mz80k" the first pass compares places 1-6 and the
    // second 8-12.
    if (build.compare(0, end - at, except, at, end - at) == 0 && build[end - at] == '-') return !c.loads;
    at = end;
  }
  return c.loads;
}

std::size_t generated_size(const std::string& name, const TestMachine& m) {
  const Generated* g = find_generated(name);
  if (g == nullptr) return 0;
  // A size of 0 means from the end of the loader's work area through the last byte of RAM, which
  // is inclusive, hence the 1.
  return g->size != 0 ? g->size : m.ram_to + 1 - first_address(m);
}

std::string generated_program(const std::string& name, const TestMachine& m) {
  const Generated* g = find_generated(name);
  if (g == nullptr) return std::string();
  const unsigned size = static_cast<unsigned>(generated_size(name, m)), at = load_address(*g, m);
  // Execution starts past the eight HALTs, so the mark appears only if the loader jumps to this
  // address and not to the load address.
  const unsigned exec = name == "takes_over" ? at + 8 : at;
  std::string header(128, '\0');
  header[0] = 1;
  std::string title = "GEN " + name;
  for (char& ch : title) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // The name field is exactly 17 bytes: resize fills it with carriage returns or cuts it. GEN
  // RUNS_80_FF has 14 characters and gets 3.
  title.resize(17, '\r');
  header.replace(1, 17, title);
  // Size, load address and execution address go to bytes 18-23, low byte first, where add_records
  // and fits read the first two. A size of 768 is 0300h, stored as 00h 03h.
  const unsigned values[] = {size, at, exec};
  for (int i = 0; i < 3; ++i) {
    header[18 + 2 * i] = static_cast<char>(values[i] & 0xFF);
    header[19 + 2 * i] = static_cast<char>(values[i] >> 8 & 0xFF);
  }
  return header + data_of(name, size, at);
}

void apply_fault(Fault fault, const TapeSignal& s, std::size_t size, TapeLevels& tape) {
  if (fault == Fault::none) return;
  const std::size_t middle = size / 2;
  // A byte takes nine pulses, its start pulse and eight bits. For the middle of 768 bytes, byte
  // 384, that is 3456 pulses after the data starts.
  const std::size_t first = data_start_pulse(s, size, 0) + 9 * middle,
                    second = data_start_pulse(s, size, 1) + 9 * middle;
  // Every byte's start pulse is long: the pulses are counted right.
  ASSERT_TRUE(pulse_is_long(tape, s, first)) << "pulse " << first << " is no start pulse";
  // The checksum comes right after the last data byte, so its first pulse must be long too. This
  // also shows that the size given is the one on the tape.
  ASSERT_TRUE(pulse_is_long(tape, s, data_start_pulse(s, size, 0) + 9 * size)) << "no checksum's start pulse";
  // The pulse is turned into the other kind, whichever it was, so the bit is sure to change
  // whatever the data holds.
  const auto flip = [&](std::size_t pulse) { set_pulse(tape, s, pulse, !pulse_is_long(tape, s, pulse)); };
  switch (fault) {
    case Fault::none: break;
    case Fault::data_bit: flip(first + 3); break;
    // The same bit is hit in each copy, so neither can stand in for the other.
    case Fault::data_bit_both_copies: flip(first + 3), flip(second + 3); break;
    case Fault::checksum_bit: flip(data_start_pulse(s, size, 0) + 9 * size + 1); break;
    case Fault::short_start_pulse: set_pulse(tape, s, first, false); break;
    case Fault::cut_in_data: cut_before(tape, first); break;
    // The flip comes in the first copy and the cut in the middle of the second, so what is left
    // holds one complete copy, and that one is wrong.
    case Fault::first_copy_bit_second_cut: flip(first + 3), cut_before(tape, second); break;
  }
}

bool took_over(const MachineRun& run, const TestMachine& m) {
  const unsigned at = first_address(m);
  // The size is tested first, so a run that brought no full 64 KiB of memory gives false without
  // being indexed. A5h is the value take_over_program stores.
  return run.memory.size() == 65536 && run.memory[at + kMarkOffset] == 0xA5;
}

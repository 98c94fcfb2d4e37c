// Turbo tapes on the bench: the loader our build assembled, as the writer
// saves it, reads the program after it at 2 and 3 times the speed, and
// starts it; a fault ends in its message and the monitor.
#include <gtest/gtest.h>

#include <dirent.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tape/pulse_file.h"
#include "tape/signal_writer.h"
#include "tape/turbo_loader.h"
#include "turbo/turbo_bench.h"

namespace {

constexpr double kMz700Clock = 3546875, kMz80kClock = 2000000;
constexpr unsigned kScreen = 0xD000;

struct Program {
  std::string name;
  std::vector<unsigned char> header, data;
  unsigned load() const { return header[20] | header[21] << 8; }
  unsigned exec() const { return header[22] | header[23] << 8; }
};

Program program_of(const std::string& name, unsigned load, unsigned exec, std::vector<unsigned char> data) {
  Program p{name, std::vector<unsigned char>(128, 0), std::move(data)};
  p.header[0] = 0x01;
  std::memcpy(p.header.data() + 1, "TURBO\r", 6);
  const unsigned size = static_cast<unsigned>(p.data.size());
  const unsigned values[] = {size, load, exec};
  for (int i = 0; i < 3; ++i) p.header[18 + 2 * i] = values[i] & 0xFF, p.header[19 + 2 * i] = values[i] >> 8;
  return p;
}

std::vector<unsigned char> random_bytes(std::size_t count, unsigned seed) {
  std::vector<unsigned char> bytes(count);
  for (auto& b : bytes) seed = seed * 1103515245 + 12345, b = static_cast<unsigned char>(seed >> 16);
  return bytes;
}

bool append(const unsigned char* bytes, std::size_t length, void* context) {
  auto& out = *static_cast<std::vector<unsigned char>*>(context);
  out.insert(out.end(), bytes, bytes + length);
  return true;
}

std::vector<unsigned char> turbo_wav(const TapeSignal& signal, const Program& p, unsigned rate) {
  std::vector<unsigned char> wav;
  static SignalWriter writer;
  const TapeProgram program = {p.header.data(), p.data.data(), p.data.size()};
  EXPECT_EQ(write_recording(writer, signal, &program, 1, rate, append, &wav), Recorded::whole);
  return wav;
}

std::vector<unsigned char> body_of(const TapeSignal& signal) {
  const LoaderBody& body = *signal.turbo->loader;
  return {body.bytes, body.bytes + body.size};
}

// The run, the loader started in the gap before its own body's first copy
// has ended (the monitor has read it by then on a real machine).
BenchRun run_tape(const TapeSignal& signal, const BenchTape& tape, double clock, unsigned exec) {
  const double start = end_of_first_pause(tape) / tape.speed + 0.5;
  return run_turbo_loader(body_of(signal), tape, start, clock, exec);
}

std::string screen_line(const BenchRun& run, std::size_t length) {
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char code = run.memory[kScreen + i];
    text += code == 0 ? ' ' : static_cast<char>(code <= 26 ? '@' + code : '?');
  }
  return text;
}

void expect_started(const BenchRun& run, const Program& p) {
  ASSERT_EQ(run.end, BenchEnd::started) << p.name << ": the screen says '" << screen_line(run, 10) << "'";
  EXPECT_TRUE(std::equal(p.data.begin(), p.data.end(), run.memory.begin() + p.load())) << p.name;
}

const char* realfiles_dir() {
  const char* dir = std::getenv("CONVERTER_REALFILES_DIR");
  return dir != nullptr && *dir != '\0' ? dir : CONVERTER_REALFILES_DIR;
}

// Every record of every mzt file of the real files.
std::vector<Program> real_programs() {
  std::vector<Program> programs;
  const std::string folder = std::string(realfiles_dir()) + "/mzt";
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return programs;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.size() < 4 || name.compare(name.size() - 4, 4, ".mzt") != 0) continue;
    std::ifstream in(folder + "/" + name, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = 0, record = 1; at + 128 <= file.size(); ++record) {
      const std::size_t size = file[at + 18] | file[at + 19] << 8;
      if (at + 128 + size > file.size()) break;
      Program p{name + " record " + std::to_string(record),
                {file.begin() + at, file.begin() + at + 128},
                {file.begin() + at + 128, file.begin() + at + 128 + size}};
      programs.push_back(p);
      at += 128 + size;
    }
  }
  closedir(dir);
  return programs;
}

TEST(TurboBench, EveryRealProgramLoadsAndStartsAtTwoAndThreeTimes) {
  const std::vector<Program> programs = real_programs();
  if (programs.empty()) GTEST_SKIP() << "no real files in " << realfiles_dir();
  for (const TapeSignal* signal : {&kTurbo2Signal, &kTurbo3Signal}) {
    for (const Program& p : programs) {
      SCOPED_TRACE(std::string(signal->name) + ", " + p.name);
      const BenchTape tape = tape_of_wav(turbo_wav(*signal, p, kTurboSampleRate));
      expect_started(run_tape(*signal, tape, kMz700Clock, p.exec()), p);
    }
  }
}

struct TapeCase {
  unsigned rate;
  double speed;
  bool inverted;
};

// At 2 times: every rate, 8 % fast and slow, inverted. At 3 times a
// sample of 44.1 kHz is a quarter of a short pulse's half, so the tapes
// running off speed or inverted are made at the rate the writer takes by
// default for turbo, and at 96 kHz.
const TapeCase kTwoTimesCases[] = {{44100, 1.0, false},  {48000, 1.0, false}, {96000, 1.0, false}, {44100, 1.08, false},
                                   {44100, 0.92, false}, {44100, 1.0, true},  {96000, 1.08, true}, {48000, 0.92, true}};
const TapeCase kThreeTimesCases[] = {{44100, 1.0, false},  {48000, 1.0, false},  {96000, 1.0, false},
                                     {88200, 1.08, false}, {88200, 0.92, false}, {88200, 1.0, true},
                                     {96000, 1.08, true},  {96000, 0.92, true}};

// The programs at the edges: the whole user area, one byte, all FF.
TEST(TurboBench, EdgeProgramsAtEveryRateSpeedAndPolarity) {
  const Program whole = program_of("the whole user area", 0x1200, 0x1234, random_bytes(0xD000 - 0x1200, 7));
  const Program one = program_of("one byte", 0xCFFF, 0xCFFF, {0xC9});
  const Program ff = program_of("all FF", 0x3000, 0x3000, std::vector<unsigned char>(2048, 0xFF));
  struct Speed {
    const TapeSignal* signal;
    const TapeCase* cases;
  };
  for (const Speed& speed : {Speed{&kTurbo2Signal, kTwoTimesCases}, Speed{&kTurbo3Signal, kThreeTimesCases}}) {
    for (const Program* p : {&one, &ff, &whole}) {
      for (const TapeCase* c = speed.cases; c != speed.cases + 8; ++c) {
        if (p == &whole && (c->speed == 1.0 || c->inverted)) continue;  // the long one: off speed only
        SCOPED_TRACE(std::string(speed.signal->name) + ", " + p->name + ", " + std::to_string(c->rate) + " Hz, speed " +
                     std::to_string(c->speed) + (c->inverted ? ", inverted" : ""));
        BenchTape tape = tape_of_wav(turbo_wav(*speed.signal, *p, c->rate));
        tape.speed = c->speed;
        tape.inverted = c->inverted;
        expect_started(run_tape(*speed.signal, tape, kMz700Clock, p->exec()), *p);
      }
    }
  }
}

TEST(TurboBench, TheMz80kLoaderAtTwoTimes) {
  const Program p = program_of("8 KiB", 0x1200, 0x1200, random_bytes(8192, 3));
  for (const double speed : {0.92, 1.0, 1.08}) {
    SCOPED_TRACE(speed);
    BenchTape tape = tape_of_wav(turbo_wav(kTurbo2Mz80kSignal, p, kTurboSampleRate));
    tape.speed = speed;
    expect_started(run_tape(kTurbo2Mz80kSignal, tape, kMz80kClock, p.exec()), p);
  }
}

// The first rising edge at or after `seconds`, and the sample the level
// falls after it.
std::size_t rise_after(const BenchTape& tape, double seconds) {
  std::size_t i = static_cast<std::size_t>(seconds * tape.rate);
  while (i + 1 < tape.high.size() && !(!tape.high[i] && tape.high[i + 1])) ++i;
  return i + 1;
}

// Faults in the program's data block end in the loader's message and the
// monitor, never in the program.
TEST(TurboBench, FaultsEndInTheMessageAndTheMonitor) {
  const Program p = program_of("8 KiB", 0x1200, 0x1200, random_bytes(8192, 11));
  for (const TapeSignal* signal : {&kTurbo2Signal, &kTurbo3Signal}) {
    const BenchTape good = tape_of_wav(turbo_wav(*signal, p, kTurboSampleRate));
    const double length = static_cast<double>(good.high.size()) / good.rate;
    // A 0 bit made a 1 near the data block's end: a short pulse's high half
    // made as long as a long's.
    BenchTape flipped = good;
    const double middle_us = (signal->pulses.short_high_us + signal->pulses.long_high_us) / 2.0;
    std::size_t rise = rise_after(flipped, length - 2.0), fall = rise;
    for (;; rise = rise_after(flipped, static_cast<double>(fall) / good.rate)) {
      for (fall = rise; flipped.high[fall]; ++fall) {}
      if ((fall - rise) * 1e6 / good.rate < middle_us) break;
    }
    const std::size_t long_high = signal->pulses.long_high_us * good.rate / 1000000;
    for (std::size_t i = rise; i < rise + long_high; ++i) flipped.high[i] = true;
    // The tape cut off in the middle of the data block.
    BenchTape cut = good;
    cut.high.resize(static_cast<std::size_t>((length - 3.0) * good.rate));
    // A program the loader cannot place: below the user area.
    const Program low = program_of("at 1000h", 0x1000, 0x1000, random_bytes(64, 5));
    const BenchTape unplaced = tape_of_wav(turbo_wav(*signal, low, kTurboSampleRate));
    struct Case {
      const char* fault;
      const BenchTape* tape;
      const char* message;
    };
    const Case cases[] = {{"a flipped bit", &flipped, "LOAD ERROR"},
                          {"a cut-off block", &cut, "LOAD ERROR"},
                          {"no room", &unplaced, "NO ROOM"}};
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(signal->name) + ", " + c.fault);
      const BenchRun run = run_tape(*signal, *c.tape, kMz700Clock, 0x1000);
      EXPECT_EQ(run.end, BenchEnd::returned);
      EXPECT_EQ(screen_line(run, std::strlen(c.message)), c.message);
    }
  }
}

// The room the writer warns of is the loader's own: at each edge of it a
// program that turbo_loader_places takes starts, and one it does not ends
// in NO ROOM.
TEST(TurboBench, TheWritersRoomIsTheLoaders) {
  struct Case {
    unsigned load, size;
  };
  const Case cases[] = {{0x1200, 64}, {0x11FF, 64}, {0xCFC0, 64}, {0xCFC1, 64}, {0xFFF0, 32}, {0x0000, 16}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.load) + " + " + std::to_string(c.size));
    const Program p = program_of("edge", c.load, c.load, random_bytes(c.size, c.load));
    const BenchTape tape = tape_of_wav(turbo_wav(kTurbo2Signal, p, kTurboSampleRate));
    const BenchRun run = run_tape(kTurbo2Signal, tape, kMz700Clock, p.exec());
    if (turbo_loader_places(c.load, c.size)) {
      expect_started(run, p);
    } else {
      EXPECT_EQ(run.end, BenchEnd::returned);
      EXPECT_EQ(screen_line(run, 7), "NO ROOM");
    }
  }
  EXPECT_TRUE(turbo_loader_places(0x1200, 0xD000 - 0x1200)) << "the whole user area";
}

// A pulse file of a turbo tape, as the writer makes it, played by a player
// written here from the format's rules (a signed byte a run, negative
// high, each 00h 127 units more for the run before), a level a microsecond.
BenchTape played_pulse_file(const std::vector<unsigned char>& file, unsigned unit_us) {
  BenchTape tape;
  tape.rate = 1000000;
  for (const unsigned char b : file) {
    const bool high = b >= 0x80;
    const unsigned units = b == 0 ? 127 : high ? 256u - b : b;
    const bool level = b == 0 ? tape.high.back() : high;
    tape.high.insert(tape.high.end(), static_cast<std::size_t>(units) * unit_us, level);
  }
  return tape;
}

TEST(TurboBench, APulseFilePlayedFromTheFormatsRulesLoads) {
  const Program p = program_of("4 KiB", 0x2000, 0x2000, random_bytes(4096, 13));
  for (const TapeSignal* signal : {&kTurbo2Signal, &kTurbo3Signal}) {
    SCOPED_TRACE(signal->name);
    std::vector<unsigned char> file;
    static SignalWriter writer;
    static PulseFileSink pulses;
    const TapeProgram program = {p.header.data(), p.data.data(), p.data.size()};
    const unsigned rate = pulse_file_rate(kLepUnitUs);
    ASSERT_EQ(start_recording(writer, *signal, &program, 1, rate, to_pulse_file, &pulses), Recorded::whole);
    start_pulse_file(pulses, writer.samples, append, &file);
    ASSERT_TRUE(write_samples(writer, UINT64_MAX));
    ASSERT_TRUE(finish_pulse_file(pulses));
    expect_started(run_tape(*signal, played_pulse_file(file, kLepUnitUs), kMz700Clock, p.exec()), p);
  }
}

}  // namespace

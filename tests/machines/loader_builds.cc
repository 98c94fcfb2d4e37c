// Assembles our loader for every emulated machine twice, with its read point
// at the early and at the late end of the machine's read window (from the
// tape table), and lists the builds in builds.tsv for the tests.
//   loader_builds PASMO loader.asm OUTDIR
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "machines/loader_build.h"
#include "machines/test_machines.h"

namespace {

std::string hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0%Xh", value);
  return text;
}

std::string equ(const char* name, unsigned value) { return std::string(" --equ ") + name + "=" + hex(value); }

// The --equ options of one build.
std::string constants(const TestMachine& m, const LoaderBuild& b) {
  const TapeSignal& s = *m.signal;
  return equ("TAPE_IO", m.tape_io) + equ("TAPE_POLL", m.tape_port) + equ("TAPE_MASK", m.tape_mask) +
         equ("PPI_MODE", m.ppi_mode) + equ("PPI_PORT", m.ppi_port) + equ("DELAY_LOOPS", b.delay_loops) +
         equ("DELAY_NOPS", b.delay_nops) + equ("WORK", m.work) + equ("LOAD_HIGH", m.load_high) +
         equ("COPIES", s.copies) + equ("LONG_FIRST", s.header.long_before_block) +
         equ("HEADER_LONGS", s.header.mark_longs) + equ("HEADER_SHORTS", s.header.mark_shorts) +
         equ("DATA_LONGS", s.data.mark_longs) + equ("DATA_SHORTS", s.data.mark_shorts);
}

// Pads the assembled file to the size the machine's ROM has.
bool pad(const std::string& path, unsigned size) {
  std::FILE* file = std::fopen(path.c_str(), "r+b");
  if (file == nullptr) return false;
  std::fseek(file, 0, SEEK_END);
  long length = std::ftell(file);
  bool fits = length >= 0 && static_cast<unsigned long>(length) <= size;
  for (; fits && static_cast<unsigned long>(length) < size; ++length) std::fputc(0, file);
  return std::fclose(file) == 0 && fits;
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: loader_builds PASMO loader.asm OUTDIR\n");
    return 1;
  }
  const std::string pasmo = argv[1], source = argv[2], out = argv[3];
  std::string table;
  std::size_t count = 0;
  const TestMachine* machines = test_machines(count);
  for (std::size_t i = 0; i < count; ++i) {
    for (bool late : {false, true}) {
      LoaderBuild b;
      if (!plan_build(machines[i], late, b)) {
        std::fprintf(stderr, "loader_builds: %s: no delay fits its window\n", machines[i].name);
        return 1;
      }
      const std::string rom = out + "/" + b.name + ".rom";
      const std::string command = pasmo + constants(machines[i], b) + " " + source + " " + rom;
      if (std::system(command.c_str()) != 0 || !pad(rom, machines[i].rom_size)) {
        std::fprintf(stderr, "loader_builds: %s failed\n", command.c_str());
        return 1;
      }
      char line[256];
      std::snprintf(line, sizeof line, "%s\t%s\t%s\t%.1f\t%.1f\n", b.name.c_str(), machines[i].name,
                    late ? "late" : "early", b.first_us, b.last_us);
      table += line;
    }
  }
  std::FILE* list = std::fopen((out + "/builds.tsv").c_str(), "w");
  if (list == nullptr || std::fputs(table.c_str(), list) < 0 || std::fclose(list) != 0) return 1;
  return 0;
}

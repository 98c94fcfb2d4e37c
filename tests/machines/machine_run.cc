// Plays a WAV into an emulated machine running our loader, and says what it
// loaded (tests/machines/README.md).
//   machine_run [--take-over] [--dump DIR] [--memory FILE] MACHINE ROM WAV
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "machines/z80_machine.h"

namespace {

void print_program(std::size_t number, const MachineProgram& p) {
  const StatusBlock& s = p.status;
  const unsigned char* h = p.header;
  std::printf(
      "program %zu at %.2f s: %s; header copy %u, data copy %u, second copies differ in %d and %d bytes; "
      "checksum read %04X counted %04X; ATTR %02X SIZE %04X DTADR %04X EXADR %04X, put at %04X, started at "
      "%04X\n",
      number, p.at_seconds, describe(p).c_str(), s.header_copy, s.data_copy,
      s.header_diffs >= 0xFFFE ? -1 : static_cast<int>(s.header_diffs),
      s.data_diffs >= 0xFFFE ? -1 : static_cast<int>(s.data_diffs), s.sum_read, s.sum_counted, h[0], h[18] | h[19] << 8,
      h[20] | h[21] << 8, h[22] | h[23] << 8, s.data_at, s.exec_at);
}

// A null `more` is fine as long as `more_length` is 0, because the second write is then skipped.
// The result is false if the open, either write or the close fails.
bool write_file(const std::string& path, const unsigned char* bytes, std::size_t length,
                const unsigned char* more = nullptr, std::size_t more_length = 0) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  bool ok = std::fwrite(bytes, 1, length, file) == length;
  if (more_length > 0) ok = ok && std::fwrite(more, 1, more_length, file) == more_length;
  // fclose stands first in the condition so that the file is closed even when a write fell short.
  // Its own result counts too, since buffered bytes may reach the disk only here.
  return std::fclose(file) == 0 && ok;
}

int usage() {
  std::fprintf(stderr, "usage: machine_run [--take-over] [--dump DIR] [--memory FILE] MACHINE ROM WAV\n");
  return 1;
}

}  // namespace

// Exit status: 0 when at least one program loaded, 3 when the run was made but none did, and 1 for
// bad arguments or a file that could not be read or written.
int main(int argc, char* argv[]) {
  MachineOptions options;
  std::string dump, memory_file;
  int arg = 1;
  // Options must come before MACHINE, because the loop stops at the first argument that does not
  // begin with a dash.
  for (; arg < argc && argv[arg][0] == '-'; ++arg) {
    if (std::strcmp(argv[arg], "--take-over") == 0) {
      options.next_program = false;
    } else if (std::strcmp(argv[arg], "--dump") == 0 && arg + 1 < argc) {
      // The increment takes the option's value too. With no value after it, the test above fails
      // and the argument ends in usage().
      dump = argv[++arg];
    } else if (std::strcmp(argv[arg], "--memory") == 0 && arg + 1 < argc) {
      memory_file = argv[++arg];
    } else {
      return usage();
    }
  }
  if (argc - arg != 3) return usage();
  const TestMachine* machine = find_test_machine(argv[arg]);
  if (machine == nullptr) {
    std::fprintf(stderr, "machine_run: no machine %s\n", argv[arg]);
    return 1;
  }
  // A ROM that cannot be opened is not caught here: it gives an empty vector, which the check
  // below reports.
  std::ifstream rom_file(argv[arg + 1], std::ios::binary);
  const std::vector<unsigned char> rom((std::istreambuf_iterator<char>(rom_file)), std::istreambuf_iterator<char>());
  TapeLevels tape;
  std::string error;
  // An empty ROM ends the condition before the tape is read, so `error` is still empty then and
  // the message has to be chosen by rom.empty() again.
  if (rom.empty() || !read_tape_levels(argv[arg + 2], tape, error)) {
    std::fprintf(stderr, "machine_run: %s\n", rom.empty() ? "cannot read the ROM" : error.c_str());
    return 1;
  }
  const MachineRun run = run_machine(*machine, rom, tape, options);
  for (std::size_t i = 0; i < run.programs.size(); ++i) {
    print_program(i + 1, run.programs[i]);
    // Programs are numbered from 1, as in the printout, so the first goes to program-1.mzt: its
    // header, then its data. The folder must already exist, since nothing here creates it.
    const std::string path = dump + "/program-" + std::to_string(i + 1) + ".mzt";
    const MachineProgram& p = run.programs[i];
    if (!dump.empty() && !write_file(path, p.header, sizeof p.header, p.data.data(), p.data.size())) return 1;
  }
  std::printf("read point: %.1f to %.1f us after the rising edge (%llu reads); %.2f s emulated%s\n",
              run.read_point_min_us, run.read_point_max_us, static_cast<unsigned long long>(run.reads_at_read_point),
              run.seconds, run.halted ? ", halted" : "");
  if (!memory_file.empty() && !write_file(memory_file, run.memory.data(), run.memory.size())) return 1;
  int loaded = 0;
  // The comparison adds 1 for a loaded program and 0 for one that ended in another state.
  for (const MachineProgram& p : run.programs) loaded += p.status.state == kLoaded;
  return loaded > 0 ? 0 : 3;
}

// A case's tape and the judgement of a run.
#include "machines/case_tapes.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "command_runner.h"
#include "machines/tape_edits.h"
#include "pulse_player.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, not an error: add_records then finds no
// record in it and rom_of returns an empty vector.
Bytes file_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Every record of an mzt tape image: its header and its data block.
void add_records(const Bytes& image, std::vector<Bytes>& records) {
  // A header is taken only when all its 128 bytes are there, so a shorter tail is ignored. Each
  // step goes past the header and the data size the header declares.
  for (std::size_t at = 0; at + 128 <= image.size();) {
    // The size is stored low byte first: 2Ch 01h is 012Ch, 300 bytes. The casts keep a byte of 80h
    // or more from turning negative where char is signed.
    const std::size_t size = static_cast<unsigned char>(image[at + 18]) | static_cast<unsigned char>(image[at + 19])
                                                                              << 8;
    // substr stops at the end of the image, so a data block cut short gives a record smaller than
    // its header declares, and the loop then ends.
    records.push_back(image.substr(at, 128 + size));
    at += 128 + size;
  }
}

// Whether the machine can hold the record where our loader puts it.
bool fits(const Bytes& record, const TestMachine& m) {
  // The high byte is ORed into the address, not added: with 80h, Baryon's 7900h becomes F900h, and
  // its B2Eh bytes would run past FFFFh.
  const unsigned at =
      (static_cast<unsigned char>(record[20]) | static_cast<unsigned char>(record[21]) << 8) | m.load_high << 8;
  // The last RAM address is inclusive, hence the 1. The record must have its whole header, as
  // add_records ensures, or the subtraction would wrap.
  return at >= m.ram_from && at + (record.size() - 128) <= m.ram_to + 1;
}

// The real records, smallest first where only a few are wanted.
std::vector<Bytes> real_records(bool few) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(real_files() / "mzt")) files.push_back(entry.path());
  // A directory is listed in no fixed order; sorting gives the same tape on every run.
  std::sort(files.begin(), files.end());
  std::vector<Bytes> records;
  for (const fs::path& path : files) add_records(file_bytes(path), records);
  if (few) {
    // The stable sort leaves records of equal size in path order, so the same three are chosen
    // each time.
    std::stable_sort(records.begin(), records.end(),
                     [](const Bytes& a, const Bytes& b) { return a.size() < b.size(); });
    // The minimum keeps resize from adding empty records when there are fewer than three.
    records.resize(std::min<std::size_t>(records.size(), 3));
  }
  return records;
}

// The case's programs, each a file in `dir`: every real record that the
// machine can hold where our loader puts it (the B series' loader puts a
// program 8000h higher, so Baryon's third record, 7900h-842Dh, does not
// fit), or the generated ones.
std::vector<std::string> write_inputs(const MachineCase& c, const TestMachine& m, const fs::path& dir, bool few,
                                      std::vector<Bytes>& records) {
  std::vector<Bytes> programs;
  for (const std::string& input : c.inputs) {
    if (input == "real") {
      // The few are chosen before the test of fit, so a machine may get fewer than three.
      for (const Bytes& record : real_records(few)) {
        if (fits(record, m)) programs.push_back(record);
      }
    } else {
      programs.push_back(generated_program(input, m));
    }
  }
  std::vector<std::string> files;
  for (std::size_t i = 0; i < programs.size(); ++i) {
    const fs::path path = dir / ("program-" + std::to_string(i + 1) + ".mzt");
    // The unnamed stream closes at the end of the statement, so the file is complete before mcconv
    // reads it.
    std::ofstream(path, std::ios::binary) << programs[i];
    files.push_back(path.string());
  }
  records = programs;
  return files;
}

// apply_fault counts pulses by this layout, so it has to be the one mcconv wrote: --fast changes
// it.
const TapeSignal& signal_of(const MachineCase& c, const TestMachine& m) {
  for (const std::string& option : c.options) {
    if (option == "--fast") return kFastSignal;
  }
  return machine_signal(m);
}

}  // namespace

fs::path real_files() {
  // A variable that is set but empty counts as unset.
  const char* dir = std::getenv("CONVERTER_REALFILES_DIR");
  return dir != nullptr && *dir != '\0' ? dir : CONVERTER_REALFILES_DIR;
}

bool make_case_tape(const MachineCase& c, const TestMachine& m, const fs::path& dir, bool few, CaseTape& tape) {
  // A pulse file has no rate: it is played at the case's.
  const std::string to = c.pulse_file != nullptr ? c.pulse_file : "wav", written = "tape." + to;
  std::vector<std::string> args = {"join", "--to", to, "-o", written, "--machine", m.tape_for};
  if (c.pulse_file == nullptr) args.insert(args.end(), {"--rate", std::to_string(c.rate)});
  args.insert(args.end(), c.options.begin(), c.options.end());
  // The inputs come last, in the order of tape.records: loaded_whole relies on that order.
  for (const std::string& file : write_inputs(c, m, dir, few, tape.records)) args.push_back(file);
  const CommandResult made = run_program(dir.string(), command_path("mcconv"), args);
  EXPECT_TRUE(made.status == 0 || made.status == 2) << made.err;
  tape.wav = (dir / "tape.wav").string();
  if (c.pulse_file != nullptr) {
    const unsigned unit_us = to == "lep" ? 16 : 50;
    std::ofstream(tape.wav, std::ios::binary) << played_pulse_file(file_bytes(dir / written), unit_us, c.rate);
  }
  if (!c.sox.empty()) {
    // sox writes a second file because it is still reading the first.
    const std::string command = "cd '" + dir.string() + "' && sox tape.wav sox.wav " + c.sox + " 2>/dev/null";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    tape.wav = (dir / "sox.wav").string();
  }
  std::string error;
  if (!read_tape_levels(tape.wav, tape.levels, error)) {
    ADD_FAILURE() << error;
    return false;
  }
  // The fault goes in after sox, into the levels as the machine will hear them, and always into
  // the first program.
  if (c.fault != Fault::none) {
    const std::size_t size = tape.records.empty() ? 0 : tape.records[0].size() - 128;
    apply_fault(c.fault, signal_of(c, m), size, tape.levels);
    // The changed levels are written out again so that the wav file carries the same fault as
    // tape.levels.
    tape.wav = (dir / "fault.wav").string();
    if (!write_levels_wav(tape.levels, tape.wav)) ADD_FAILURE() << "cannot write " << tape.wav;
  }
  // An ASSERT in apply_fault leaves only that function, so its failure has to be asked for here.
  return !testing::Test::HasFatalFailure();
}

bool loaded_whole(const std::vector<MachineProgram>& programs, const std::vector<Bytes>& records, std::string& report) {
  std::size_t right = 0, next = 0;
  bool others = false;
  for (const MachineProgram& p : programs) {
    const Bytes got = Bytes(reinterpret_cast<const char*>(p.header), 128) +
                      Bytes(reinterpret_cast<const char*>(p.data.data()), p.data.size());
    char line[160];
    std::snprintf(line, sizeof line, "  program at %.1f s: %s, %zu bytes\n", p.at_seconds, describe(p).c_str(),
                  p.data.size());
    report += line;
    // An end in any other state makes the result false, even if every record loads.
    if (p.status.state != kLoaded) {
      others = true;
      continue;
    }
    while (next < records.size() && records[next].compare(0, 128, got, 0, 128) != 0) ++next;
    // The search above matches headers only and skips records that never loaded; here the data
    // must match too.
    EXPECT_TRUE(next < records.size() && records[next] == got) << "loaded, but not as written:\n" << report;
    // Only a full match uses up a record, and the search never goes back, so programs count only
    // in tape order.
    if (next < records.size() && records[next] == got) ++right, ++next;
  }
  report += "  " + std::to_string(right) + " of " + std::to_string(records.size()) + " programs loaded as written\n";
  return right == records.size() && !others;
}

std::string rom_path(const std::string& build) { return (fs::path(CONVERTER_LOADER_DIR) / (build + ".rom")).string(); }

std::vector<unsigned char> rom_of(const std::string& build) {
  const Bytes bytes = file_bytes(rom_path(build));
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

fs::path scratch_folder(const std::string& name) {
  // The process id keeps tests run in parallel apart. A second call with the same name in one
  // process empties the first one's folder.
  const fs::path dir = fs::temp_directory_path() / ("mcconv-" + name + "-" + std::to_string(getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

// A MAME run: the ROM folder it wants, the command, and the script's results.
#include "machines/mame_machine.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// The files each driver wants in its ROM folder: ours first, then the
// others it will not start without (characters, fonts), as zeros.
struct MameFiles {
  // Matched against TestMachine::driver, and also the name of the subfolder the ROM files go into.
  const char* driver;
  // The file name our loader's ROM is copied to, whatever it was called before.
  const char* ours;
  // Filled from the front: unused entries are null, and make_rom_folder stops at the first of
  // them.
  const char* others[3];
  // Bytes of zeros to write for the file at the same index in `others`.
  unsigned other_sizes[3];
};

const MameFiles kMameFiles[] = {
    {"mz700", "1z-013a.rom", {"mz700fon.int"}, {4096}},
    {"mz800", "mz800.rom", {}, {}},
    {"mz80k", "sp1002.rom", {"mz80kfdif.rom", "80kcg.rom", "80kcgf.rom"}, {1024, 2048, 2048}},
    {"mz80b", "ipl.rom", {"mzfont.rom"}, {2048}},
    {"mz2000", "mz20ipl.bin", {"font.bin", "font400.bin"}, {2048, 4096}},
};

// Null for a driver without a row, which run_mame reports in its log instead of starting MAME.
const MameFiles* files_of(const char* driver) {
  for (const MameFiles& f : kMameFiles) {
    if (std::strcmp(f.driver, driver) == 0) return &f;
  }
  return nullptr;
}

// A folder that could not be created shows up as a failed copy, because copy_file sets the same
// `error` afresh.
bool make_rom_folder(const MameFiles& files, const std::string& rom, const fs::path& folder) {
  const fs::path drivers = folder / files.driver;
  std::error_code error;
  fs::create_directories(drivers, error);
  fs::copy_file(rom, drivers / files.ours, fs::copy_options::overwrite_existing, error);
  if (error) return false;
  for (int i = 0; i < 3 && files.others[i] != nullptr; ++i) {
    std::ofstream(drivers / files.others[i], std::ios::binary) << std::string(files.other_sizes[i], '\0');
  }
  return true;
}

// Two digits make a byte, and an odd last digit is dropped: "0A1" gives the single byte 0A. The
// text must be hex digits, as std::stoi throws where it finds none. Empty text gives no bytes.
std::vector<unsigned char> from_hex(const std::string& text) {
  std::vector<unsigned char> bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2) {
    bytes.push_back(static_cast<unsigned char>(std::stoi(text.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// Expects the word "program" to be already taken from the line, leaving status, header and data in
// hex. A line without data still counts, as a program of no bytes.
bool parse_program(std::istringstream& line, MachineProgram& program) {
  std::string status, header, data;
  line >> status >> header >> data;
  const std::vector<unsigned char> s = from_hex(status), h = from_hex(header);
  // Checked before anything is stored, so a refused line leaves `program` as it was. The header
  // must be exactly 128 bytes because that many are copied below.
  if (s.size() < 17 || h.size() != 128) return false;
  program.status = read_status(s.data());
  std::memcpy(program.header, h.data(), 128);
  program.data = from_hex(data);
  program.at_seconds = 0;
  return true;
}

std::string quoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

std::string find_mame() {
  const char* given = std::getenv("CONVERTER_MAME");
  // A variable set to nothing counts as unset. Any other value is returned without a look at
  // whether the file exists.
  if (given != nullptr && *given != '\0') return given;
  for (const char* path : {"/usr/games/mame", "/usr/bin/mame"}) {
    if (fs::exists(path)) return path;
  }
  return std::string();
}

// Lays out the ROM folder, runs MAME through the shell until it exits, then builds the result from
// the lines the script left in results.txt.
MameRun run_mame(const std::string& mame, const TestMachine& m, const std::string& rom, const std::string& wav,
                 const std::string& folder, const MameOptions& options) {
  MameRun run;
  const MameFiles* files = files_of(m.driver);
  const fs::path rp = fs::path(folder) / "mame";
  if (files == nullptr || !make_rom_folder(*files, rom, rp)) {
    run.log = "cannot lay out the ROM folder";
    return run;
  }
  const fs::path results = rp / "results.txt", log = rp / "mame.log";
  // The MC_ settings stand before the program's name, so the shell puts them in the environment of
  // this one command. MAME's own time limit is ten seconds beyond the script's: 30 seconds for the
  // script make 40 for -seconds_to_run.
  std::ostringstream command;
  command << "MC_WAV=" << quoted(wav) << " MC_OUT=" << quoted(results.string()) << " MC_WORK=" << m.work
          << " MC_NEXT=" << (options.next_program ? 1 : 0) << " MC_MOTOR=" << (m.tape_io ? 1 : 0)
          << " MC_SECONDS=" << options.seconds << " MC_PEEK=" << (options.peek >= 0 ? std::to_string(options.peek) : "")
          << " " << quoted(mame) << " " << m.driver << " -rompath " << quoted(rp.string()) << " -homepath "
          << quoted(rp.string()) << " -video none -sound none -nothrottle -skip_gameinfo -noreadconfig"
          << " -cfg_directory " << quoted((rp / "cfg").string()) << " -nvram_directory " << quoted((rp / "nv").string())
          << " -autoboot_script " << quoted(CONVERTER_MAME_SCRIPT) << " -seconds_to_run "
          << static_cast<int>(options.seconds + 10) << " >" << quoted(log.string()) << " 2>&1";
  // The status is used only in the log text; whether the run counts as finished depends on the
  // "end" line.
  const int status = std::system(command.str().c_str());
  std::ifstream in(results);
  std::string line;
  // If there is no results file, the loop never runs and `finished` stays false.
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    MachineProgram program;
    if (kind == "program" && parse_program(words, program)) run.programs.push_back(program);
    if (kind == "peek") words >> run.peek;
    if (kind == "end") {
      unsigned state = 0;
      words >> state;
      run.finished = true;
      // The tape ran out in the middle of a program. An entry with this state, a zeroed header and
      // no data is added, so the caller sees the broken load. Other end states add nothing.
      if (state == kReadingHeader || state == kSeekingData || state == kReadingData) {
        program.status = StatusBlock{};
        program.status.state = state;
        std::memset(program.header, 0, sizeof program.header);
        program.at_seconds = options.seconds;
        run.programs.push_back(program);
      }
    }
  }
  if (!run.finished) {
    std::ifstream mame_log(log);
    run.log = "MAME ended with status " + std::to_string(status) + " and no results:\n" +
              std::string((std::istreambuf_iterator<char>(mame_log)), std::istreambuf_iterator<char>());
  }
  return run;
}

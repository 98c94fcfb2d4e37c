// Fuzz target: a whole run, from an input file to an output file, under each
// command name. The first input byte picks the name and whether the output
// path is the input path itself; the rest is the input file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/run.h"
#include "formats/format_table.h"
#include "fuzz_support.h"

namespace {

// Writes the input to a file, runs the converter on it in this process under one of these names,
// then checks the exit status, the messages and the files left on disk. The file names are
// relative, so the scratch folder must be entered before any file is touched. A failed run must
// leave no output, or an input of unchanged length when both share a path; a successful one must
// leave a file as long as its printed SIZE calls for.
const char* const kPrograms[] = {
    "objzep6", "objzemzt", "p6zeobj", "p6zemzt",  "mztzeobj",
    "mztzep6", "objzeobj", "p6zep6",  "mztzemzt",  // same format in and out
    "mcconv",  "objze",                            // no marker, source marker only
};
constexpr std::size_t kProgramCount = sizeof kPrograms / sizeof kPrograms[0];

void enter_scratch_folder() {
  static bool entered = false;
  if (entered) return;
  char folder[] = "/tmp/mcconv-fuzz-XXXXXX";
  require(mkdtemp(folder) != nullptr && chdir(folder) == 0, "cannot make a scratch folder");
  entered = true;
}

// The length of the header the target writes, whatever the values.
std::size_t header_size(const FormatEntry* target) {
  static ImageRecord record;
  unsigned char header[kLargestHeader];
  return target != nullptr ? target->write_header(record, header) : 0;
}

bool is_upper_hex(const char* text, std::size_t digits) {
  for (std::size_t i = 0; i < digits; ++i) {
    // strchr also finds the zero that ends its search string, so without the second test a zero
    // byte would pass as a digit.
    if (!std::strchr("0123456789ABCDEF", text[i]) || text[i] == '\0') return false;
  }
  return true;
}

// Returns SIZE from a well-formed header-values line, or -1.
long parse_values_line(const Bytes& line) {
  // The fixed parts and digits add up to 5+2+8+4+8+4+7+4+2 = 44, newline included. Testing the
  // length first keeps the offsets below inside the line.
  if (line.size() != 44) return -1;
  const char* text = line.c_str();
  if (std::strncmp(text, "ATTR:", 5) != 0 || !is_upper_hex(text + 5, 2) || std::strncmp(text + 7, "h DTADR:", 8) != 0 ||
      !is_upper_hex(text + 15, 4) || std::strncmp(text + 19, "h EXADR:", 8) != 0 || !is_upper_hex(text + 27, 4) ||
      std::strncmp(text + 31, "h SIZE:", 7) != 0 || !is_upper_hex(text + 38, 4) || std::strcmp(text + 42, "h\n") != 0) {
    return -1;
  }
  // Conversion stops at the h after the digits: 0100h gives 256.
  return std::strtol(text + 38, nullptr, 16);
}

long file_size(const char* path) {
  struct stat info;
  return stat(path, &info) == 0 ? static_cast<long>(info.st_size) : -1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  enter_scratch_folder();
  const char* program = kPrograms[data[0] % kProgramCount];
  // The quotient left after picking the name decides this, so both choices vary independently:
  // with 11 names, byte 2 gives p6zeobj with separate files, byte 13 the same name in place.
  const bool in_place = (data[0] / kProgramCount) % 2 == 1;
  const FormatEntry* target = find_target_format(program);

  Bytes output_path = Bytes("in") + (target != nullptr ? target->extension : "");
  Bytes input_path = in_place ? output_path : Bytes("in.dat");
  // Files left by an earlier input would otherwise be mistaken for this run's output.
  std::remove("in.dat");
  std::remove(output_path.c_str());
  std::FILE* input = std::fopen(input_path.c_str(), "wb");
  require(input != nullptr, "cannot write the input");
  std::fwrite(data + 1, 1, size - 1, input);
  std::fclose(input);

  char* messages_text = nullptr;
  std::size_t messages_size = 0;
  std::FILE* messages = open_memstream(&messages_text, &messages_size);
  char* argv[] = {const_cast<char*>(program), &input_path[0], nullptr};
  const int status = run_converter(2, argv, messages);
  // Closing brings messages_text and messages_size up to date, so it must come before they are
  // read; the buffer is then ours to free.
  std::fclose(messages);
  const Bytes out(messages_text, messages_size);
  std::free(messages_text);

  require(status == 0 || status == 1, "exit status other than 0 or 1");
  if (status == 1) {
    require(out == "illegal format\n", "unexpected failure message");
    if (in_place) {
      require(file_size(input_path.c_str()) == static_cast<long>(size - 1), "refused input was changed");
    } else {
      require(file_size(output_path.c_str()) == -1, "output left behind after a failure");
    }
    return 0;
  }
  const std::size_t line_end = out.find('\n');
  require(line_end != Bytes::npos, "no header-values line");
  const long declared = parse_values_line(out.substr(0, line_end + 1));
  // Refuses both the -1 of a malformed line and a SIZE of 0, since a run that succeeds must have
  // data to write.
  require(declared > 0, "malformed header-values line");
  require(out.substr(line_end + 1) == input_path + " -> " + output_path + "\n", "malformed path pair");
  require(file_size(output_path.c_str()) == static_cast<long>(header_size(target)) + declared,
          "output is not header plus SIZE bytes");
  return 0;
}

// Opening a named input.
#include "frontend/named_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/messages.h"
#include "frontend/report.h"

bool open_named_input(const char* path, ByteSource& source, FileIdentity& identity, char* reason,
                      std::size_t capacity) {
  if (is_standard_stream(path)) {
    open_standard_input(source, identity);
    return true;
  }
  if (open_input(path, source, identity)) return true;
  // errno is read before report_problem runs, since its own calls could change it. `reason` is
  // written only on this path.
  std::snprintf(reason, capacity, kCannotOpen, std::strerror(errno));
  report_problem(input_name(path), reason);
  return false;
}

bool is_standard_stream(const char* path) { return std::strcmp(path, "-") == 0; }

const char* input_name(const char* path) { return is_standard_stream(path) ? kStandardInput : path; }

const char* output_name(const char* path) { return is_standard_stream(path) ? kStandardOutput : path; }

void take_standard_input_when_no_file(char**& files, int& count) {
  // Static, because `files` still points at these after the return. The null ends the list as it
  // ends argv.
  static char standard_input[] = "-";
  static char* only[] = {standard_input, nullptr};
  // Named files win over standard input; at a terminal, `files` and a `count` of 0 stay as they
  // were.
  if (count > 0 || standard_input_is_terminal()) return;
  files = only;
  count = 1;
}

// Paths and program names on Windows: either slash and a drive letter's
// colon, names compared without regard to case (MCCONV.EXE is mcconv).
#include "platform/path_names.h"

namespace {

char lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// True when `file` starts with `name` in any case; `rest` is what follows.
bool starts_with(const char* file, const char* name, const char*& rest) {
  for (; *name != '\0'; ++file, ++name) {
    if (lower(*file) != *name) return false;
  }
  rest = file;
  return true;
}

}  // namespace

bool is_path_separator(char c) { return c == '/' || c == '\\' || c == ':'; }

const char* path_joiner() { return "\\"; }

bool is_program_named(const char* file, const char* name) {
  const char* rest = nullptr;
  if (!starts_with(file, name, rest)) return false;
  const char* end = nullptr;
  return *rest == '\0' || (starts_with(rest, ".exe", end) && *end == '\0');
}

// Paths and program names on POSIX systems (and in the web page).
#include <cstring>

#include "platform/path_names.h"

bool is_path_separator(char c) { return c == '/'; }

const char* path_joiner() { return "/"; }

bool is_program_named(const char* file, const char* name) { return std::strcmp(file, name) == 0; }

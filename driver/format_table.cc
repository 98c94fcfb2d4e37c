// The format table. Markers are searched as case-sensitive substrings of the
// whole program name, so "/usr/bin/objzemzt" and "C:\tools\objzemzt.exe" match.
#include "driver/format_table.h"

#include <cstring>

#include "formats/bin.h"
#include "formats/mzt.h"
#include "formats/obj.h"
#include "formats/p6.h"

namespace {

const FormatEntry kFormats[] = {
    {"objze", "zeobj", ".obj", obj_read, obj_write_header},
    {"p6ze", "zep6", ".p6", p6_read, p6_write_header},
    {"mztze", "zemzt", ".mzt", mzt_read, mzt_write_header},
};

// A raw binary has no header and no command name: the front end alone reads
// and writes it, so it stays out of the table the names are matched against.
const FormatEntry kRawBinary = {nullptr, nullptr, ".bin", bin_read, bin_write_header};

const FormatEntry* find_marker(const char* program, const char* FormatEntry::*marker) {
  for (const FormatEntry& entry : kFormats) {
    if (std::strstr(program, entry.*marker) != nullptr) return &entry;
  }
  return nullptr;
}

}  // namespace

const FormatEntry* find_format_by_name(const char* name) {
  for (const FormatEntry& entry : kFormats) {
    if (std::strcmp(format_name(entry), name) == 0) return &entry;
  }
  return std::strcmp(format_name(kRawBinary), name) == 0 ? &kRawBinary : nullptr;
}

const FormatEntry* find_source_format(const char* program) {
  return find_marker(program, &FormatEntry::source_marker);
}

const FormatEntry* find_target_format(const char* program) {
  return find_marker(program, &FormatEntry::target_marker);
}

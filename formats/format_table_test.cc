/*
 * Runs a list of program names through the source lookup and the target lookup and compares the
 * extension of the row found, or "none", with the expected one. The two lookups are checked
 * independently, so a name may yield one format and lack the other.
 */
#include "formats/format_table.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Text in place of a null row lets one comparison cover both found and missing formats.
std::string extension_or_none(const FormatEntry* entry) { return entry == nullptr ? "none" : entry->extension; }

TEST(FormatTable, FindsMarkersAnywhereInTheProgramNameInTableOrder) {
  struct Case {
    const char* program;
    const char* source;
    const char* target;
  };
  // Upper-case OBJZEMZT finds nothing, so markers match by exact case.
  const Case cases[] = {
      {"objzep6", ".obj", ".p6"},
      {"objzemzt", ".obj", ".mzt"},
      {"p6zeobj", ".p6", ".obj"},
      {"p6zemzt", ".p6", ".mzt"},
      {"mztzeobj", ".mzt", ".obj"},
      {"mztzep6", ".mzt", ".p6"},
      {"objzeobj", ".obj", ".obj"},
      {"/usr/local/bin/objzemzt", ".obj", ".mzt"},
      {"C:\\tools\\mztzep6.exe", ".mzt", ".p6"},
      {"./build/bin/p6zeobj", ".p6", ".obj"},
      {"mcconv", "none", "none"},
      {"objze", ".obj", "none"},
      {"zemzt", "none", ".mzt"},
      {"OBJZEMZT", "none", "none"},
      // Several markers: the first row of the table wins, not the first position.
      {"mztzep6objze", ".obj", ".p6"},
      {"zemzt-zep6", "none", ".p6"},
      {"", "none", "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.source, extension_or_none(find_source_format(c.program))) << c.program;
    EXPECT_EQ(c.target, extension_or_none(find_target_format(c.program))) << c.program;
  }
}

}  // namespace

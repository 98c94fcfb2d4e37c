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

// A pulse file is told by its name and its bytes: the extension gives the
// unit (which the bytes do not), the bytes must look like a tape's runs.
TEST(FormatTable, APulseFileIsToldByItsNameAndItsRuns) {
  std::string gap;
  for (int i = 0; i < 128; ++i) gap += "\xF1\x10";
  const std::string text = "10 PRINT \"A\"\r\n20 GOTO 10\r\n";
  struct Case {
    const char* name;
    const std::string* bytes;
    const char* format;  // recognised as, or "none"
    unsigned unit_us;
  };
  const Case cases[] = {
      {"game.lep", &gap, "lep", 16},
      {"game.l16", &gap, "l16", 16},
      {"game.l50", &gap, "l50", 50},
      {"GAME.L50", &gap, "l50", 50},
      {"dir.l50/game.lep", &gap, "lep", 16},
      {"game.bin", &gap, "none", 0},
      {"game.lep.bin", &gap, "none", 0},
      {nullptr, &gap, "none", 0},
      {".lep", &gap, "none", 0},
      {"notes.lep", &text, "none", 0},  // runs of one sign: not a pulse file
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name != nullptr ? c.name : "(no name)");
    ByteSource input;
    source_from_memory(input, c.bytes->data(), c.bytes->size());
    ReadStatus why = ReadStatus::accepted;
    std::size_t kind = 0;
    const FormatEntry* format = recognise_format(input, why, kind, nullptr, c.name);
    EXPECT_EQ(std::string(c.format), format != nullptr ? format->name : "none");
    if (format != nullptr) {
      EXPECT_EQ(c.unit_us, format->pulse_unit_us);
    }
  }
}

}  // namespace

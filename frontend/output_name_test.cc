/*
 * Checks the name functions by tables of cases, each row an input with the exact text expected
 * from it. Paths go through a helper that turns a refusal into a string, so that refusals sit in
 * the same table as results. The number suffix and the program name are also tried in buffers too
 * small for them, where the text must be cut and still end in a NUL.
 */
#include "frontend/output_name.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace {

std::string output_path(const char* input, const char* folder, const char* suffix, const char* extension) {
  // The 64 bytes are part of the test: the case with the long extension needs more and has to come
  // back as the refusal text.
  char out[64];
  if (!default_output_path(input, folder, suffix, extension, out, sizeof out)) return "(does not fit)";
  return out;
}

TEST(OutputName, ReplacesTheLastExtensionBesideTheInputOrInTheFolder) {
  struct Case {
    const char* input;
    const char* folder;
    const char* suffix;
    const char* extension;
    const char* path;
  };
  const Case cases[] = {
      {"game.obj", nullptr, "", ".mzt", "game.mzt"},
      {"dir.old/game.tar.obj", nullptr, "", ".p6", "dir.old/game.tar.p6"},  // only the last extension
      {"../game", nullptr, "", ".mzt", "../game.mzt"},
      {".hidden", nullptr, "", ".mzt", ".hidden.mzt"},  // a leading dot is no extension
      {"tape.mzt", nullptr, "-2", ".mzt", "tape-2.mzt"},
      {"in/game.obj", "out", "", ".mzt", "out/game.mzt"},
      {"in/game.obj", "out/", "", ".mzt", "out/game.mzt"},
      {"game.obj", "", "", ".mzt", "game.mzt"},
      {"game.obj", nullptr, "", ".a-very-long-extension-that-is-longer-than-the-room-of-sixty-four-bytes",
       "(does not fit)"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.path, output_path(c.input, c.folder, c.suffix, c.extension)) << c.input;
}

TEST(OutputName, NumberSuffixSortsInTheRecordsOrderAndFitsItsRoom) {
  // `capacity` is the room the function is told of, not the buffer's real size, so the last two
  // rows can force a cut.
  struct Case {
    int number, count;
    std::size_t capacity;
    const char* suffix;
  };
  const Case cases[] = {
      {1, 2, 16, "-1"},         {9, 9, 16, "-9"},     {1, 10, 16, "-01"},    {10, 10, 16, "-10"},
      {2, 14, 16, "-02"},       {7, 100, 16, "-007"}, {99, 100, 16, "-099"}, {65536, 65536, 16, "-65536"},
      {1, 65537, 16, "-00001"}, {1, 0, 16, "-1"},     {123, 200, 3, "-1"},   {7, 9, 1, ""},
  };
  for (const Case& c : cases) {
    // The old text shows whether the function wrote at all: with a capacity of 1 it must still
    // store the NUL, which makes the string empty.
    char suffix[16] = "unchanged";
    const std::size_t length = write_number_suffix(c.number, c.count, suffix, c.capacity);
    EXPECT_STREQ(c.suffix, suffix) << c.number << " of " << c.count;
    EXPECT_EQ(std::strlen(c.suffix), length) << c.number << " of " << c.count;
  }
}

TEST(OutputName, ProgramNameIsTheFileNameWithoutFolderOrLastExtension) {
  struct Case {
    const char* input;
    const char* name;
  };
  const Case cases[] = {{"out/GAME.bin", "GAME"}, {"a.b.obj", "a.b"}, {"noext", "noext"}, {".obj", ".obj"}};
  for (const Case& c : cases) {
    char name[16];
    program_name_from_path(c.input, name, sizeof name);
    EXPECT_STREQ(c.name, name) << c.input;
  }
  // Four bytes hold three letters and the NUL.
  char small[4];
  program_name_from_path("LONGNAME.obj", small, sizeof small);
  EXPECT_STREQ("LON", small) << "cut to the room given";
}

}  // namespace

/*
 * Checks how an input path becomes a base path: where the cut falls, which dots are passed over,
 * and how the length limit acts with both. Each case goes through a helper that returns the result
 * as a string, so comparisons are by content.
 */
#include "driver/base_path.h"

#include <string>

#include <gtest/gtest.h>

namespace {

std::string base_of(const std::string& argument) {
  char base[kPathCapacity];
  make_base_path(argument.c_str(), base);
  return base;
}

TEST(BasePath, CutsAtTheFirstDotAfterLeadingDots) {
  struct Case {
    const char* argument;
    const char* base;
  };
  const Case cases[] = {
      {"game.obj", "game"},
      {"game", "game"},
      {"game.tar.obj", "game"},
      {"dir.old\\game.obj", "dir"},
      {"dir.old/game.obj", "dir"},
      {"..\\work\\game.obj", "..\\work\\game"},
      {"../work/game.obj", "../work/game"},
      {".hidden.obj", ".hidden"},
      {"...", "..."},
      {".", "."},
      {"", ""},
      {"game.", "game"},
      {"/tmp/x/game.mzt", "/tmp/x/game"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.base, base_of(c.argument)) << c.argument;
}

TEST(BasePath, KeepsAtMost251Characters) {
  const std::string long_name(300, 'a');
  EXPECT_EQ(std::string(251, 'a'), base_of(long_name));
  // The copy stops just before the dot, so the limit alone removes the extension.
  EXPECT_EQ(std::string(251, 'a'), base_of(std::string(251, 'a') + ".obj"));
  // A dot past the cut no longer shortens the base.
  EXPECT_EQ(std::string(251, 'a'), base_of(std::string(260, 'a') + ".obj"));
  // Leading dots count towards the 251 characters.
  EXPECT_EQ(std::string(251, '.'), base_of(std::string(300, '.')));
  // Ten dots leave room for 241 of the 300 letters: 10 + 241 = 251.
  EXPECT_EQ(std::string(10, '.') + std::string(241, 'b'), base_of(std::string(10, '.') + std::string(300, 'b')));
}

}  // namespace

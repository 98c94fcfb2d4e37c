/*
 * Checks the option table and the commands' syntaxes for agreement, without scanning any
 * arguments. The first test looks at the table alone. The other two walk kSyntaxes, so a new
 * command is checked only once it is added there.
 */
#include "frontend/options.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "frontend/commands.h"

namespace {

const CommandSyntax* const kSyntaxes[] = {&kInfoSyntax, &kConvertSyntax, &kJoinSyntax};

TEST(OptionRows, AreInTheOrderOfTheirIdsWithDistinctNames) {
  for (std::size_t i = 0; i < kOptionRowCount; ++i) {
    // The option code finds a row by using its id as an index, so a row out of place would stand
    // for another option.
    EXPECT_EQ(i, static_cast<std::size_t>(kOptionRows[i].id)) << kOptionRows[i].long_name;
    for (std::size_t j = 0; j < i; ++j) {
      EXPECT_STRNE(kOptionRows[i].long_name, kOptionRows[j].long_name);
      // 0 means no short letter and may repeat.
      if (kOptionRows[i].short_name != 0) {
        EXPECT_NE(kOptionRows[i].short_name, kOptionRows[j].short_name);
      }
    }
  }
}

// The help of each command lists exactly the options the command takes.
TEST(CommandSyntax, HelpListsExactlyTheOptionsTaken) {
  for (const CommandSyntax* command : kSyntaxes) {
    const std::string usage = command->usage;
    for (std::size_t i = 0; i < kOptionRowCount; ++i) {
      const OptionRow& row = kOptionRows[i];
      // A substring search: a long name that begins another listed one would count as listed too.
      const bool listed = usage.find(std::string("--") + row.long_name) != std::string::npos;
      EXPECT_EQ(takes_option(*command, row.id), listed) << command->name << " --" << row.long_name;
      if (row.short_name != 0 && takes_option(*command, row.id)) {
        const std::string pair = std::string("-") + row.short_name + ", --" + row.long_name;
        EXPECT_NE(std::string::npos, usage.find(pair)) << command->name << ": " << pair;
      }
    }
  }
}

TEST(CommandSyntax, EveryCommandTakesHelp) {
  for (const CommandSyntax* command : kSyntaxes) EXPECT_TRUE(takes_option(*command, OptionId::help)) << command->name;
}

}  // namespace

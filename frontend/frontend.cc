// The front end's entry: one table of commands, help and version, and the
// check that what was asked for reached standard output.
#include "frontend/frontend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/commands.h"
#include "frontend/messages.h"
#include "frontend/output_name.h"
#include "frontend/report.h"
#include "platform/output_file.h"
#include "platform/path_names.h"

#ifndef MCCONV_VERSION
#define MCCONV_VERSION "unknown"
#endif

namespace {

struct Command {
  const CommandSyntax* syntax;
  int (*run)(int argc, char* argv[]);
};

const Command kCommands[] = {
    {&kInfoSyntax, run_info},
    {&kConvertSyntax, run_convert},
    {&kJoinSyntax, run_join},
    {&kListSyntax, run_list},
};

const Command* find_command(const char* name) {
  for (const Command& command : kCommands) {
    if (std::strcmp(command.syntax->name, name) == 0) return &command;
  }
  return nullptr;
}

bool is_help_option(const char* word) { return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0; }

// "help", "help COMMAND", "--help" and "-h"; "help --help" is the general help too.
int show_help(const char* topic) {
  if (topic == nullptr || is_help_option(topic)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  const Command* command = find_command(topic);
  if (command == nullptr) return usage_error(kUnknownCommand, topic);
  std::fputs(command->syntax->usage, stdout);
  return 0;
}

// Runs the command named; `command` is left at the one found, for the
// pointer to its help after a usage error.
int dispatch(int argc, char* argv[], const Command*& command) {
  command = nullptr;
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 1;
  }
  const char* first = argv[1];
  if (is_help_option(first)) return show_help(nullptr);
  if (std::strcmp(first, "help") == 0) return show_help(argc > 2 ? argv[2] : nullptr);
  if (std::strcmp(first, "--version") == 0) {
    std::printf(kVersion, MCCONV_VERSION);
    return 0;
  }
  if (first[0] == '-') return usage_error(kUnknownOption, first);
  command = find_command(first);
  if (command == nullptr) return usage_error(kUnknownCommand, first);
  return command->run(argc - 1, argv + 1);
}

char g_output_buffer[65536];

}  // namespace

bool is_frontend_name(const char* program) { return is_program_named(file_part(program), "mcconv"); }

int run_frontend(int argc, char* argv[]) {
  // Lines for people leave as they are made; a pipe or a file gets them in
  // large writes.
  std::setvbuf(stdout, g_output_buffer, standard_output_is_terminal() ? _IOLBF : _IOFBF, sizeof g_output_buffer);
  const Command* command = nullptr;
  int status = dispatch(argc, argv, command);
  if (status == kUsageFailure) {
    // The help that tells more: the command's own, where one was named.
    if (command != nullptr) {
      std::fprintf(stderr, kTryCommandHelp, command->syntax->name);
    } else {
      std::fputs(kTryHelp, stderr);
    }
    status = 1;
  }
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    char reason[128];
    std::snprintf(reason, sizeof reason, kCannotWrite, std::strerror(errno));
    report_problem(kStandardOutput, reason);
    status = 1;
  }
  return status;
}

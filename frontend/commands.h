// The mcconv commands. Each takes its own argv (argv[0] is the command's
// name) and returns the exit status.
#ifndef FRONTEND_COMMANDS_H_
#define FRONTEND_COMMANDS_H_

#include "frontend/options.h"

int run_info(int argc, char* argv[]);
int run_convert(int argc, char* argv[]);
int run_join(int argc, char* argv[]);
int run_list(int argc, char* argv[]);

// Each command's options and help, defined beside the command.
extern const CommandSyntax kInfoSyntax;
extern const CommandSyntax kConvertSyntax;
extern const CommandSyntax kJoinSyntax;
extern const CommandSyntax kListSyntax;

#endif  // FRONTEND_COMMANDS_H_

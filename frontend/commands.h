// The mcconv commands. Each takes its own argv (argv[0] is the command's
// name) and returns the exit status.
#ifndef FRONTEND_COMMANDS_H_
#define FRONTEND_COMMANDS_H_

int run_info(int argc, char* argv[]);
int run_convert(int argc, char* argv[]);
int run_join(int argc, char* argv[]);

#endif  // FRONTEND_COMMANDS_H_

// A command's state, too large for the stack (records of 64 KiB and more;
// Windows gives a thread 1 MB), made once for the run from plain_new.
#ifndef FRONTEND_COMMAND_RUN_H_
#define FRONTEND_COMMAND_RUN_H_

#include "frontend/messages.h"
#include "frontend/report.h"
#include "platform/plain_new.h"

// Runs `command` (its name, for the message) on a Run of its own and
// returns its exit status; 1, after "mcconv: COMMAND: out of memory", when
// there is no memory for the Run.
template <typename Run>
int run_command(const char* command, int (*run)(Run&, int, char**), int argc, char* argv[]) {
  Run* state = plain_new<Run>();
  if (state == nullptr) {
    report_problem(command, kOutOfMemory);
    return 1;
  }
  const int status = run(*state, argc, argv);
  plain_delete(state);
  return status;
}

#endif  // FRONTEND_COMMAND_RUN_H_

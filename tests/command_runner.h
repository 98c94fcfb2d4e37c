// Starts the built commands under their real names, in a folder of the
// test's own, and collects what they print and their exit status.
#ifndef TESTS_COMMAND_RUNNER_H_
#define TESTS_COMMAND_RUNNER_H_

#include <string>
#include <vector>

struct CommandResult {
  int status = -1;  // exit status, or -1 when the command did not exit normally
  int signal = 0;   // the signal that ended it, or 0
  std::string out;  // standard output, byte for byte
  std::string err;  // standard error, byte for byte
};

// Where the six commands are: $CONVERTER_BIN_DIR, else the build's bin folder.
std::string command_dir();

// The suffix of executables where the commands are: $CONVERTER_EXE_SUFFIX
// (".exe" for a Windows build), else none.
std::string executable_suffix();

// True when the commands are a Windows build (run under a launcher such as
// Wine). Their standard output is in text mode there: each line ends in CR LF.
bool windows_build();

// Full path of a command of the build, e.g. "<bin>/objzemzt".
std::string command_path(const std::string& name);

// Where the command's standard output goes.
enum class StandardOutput {
  captured,     // into CommandResult::out
  full_disk,    // /dev/full: every write fails with ENOSPC
  broken_pipe,  // a pipe whose reader has gone: EPIPE, and SIGPIPE
  closed,       // no descriptor 1 at all
};

struct RunOptions {
  // 0 or more caps the size of any file the command writes, with SIGXFSZ's
  // default action (which ends the process) restored, so that its writes
  // fail part way as on a disk that fills up.
  long file_size_limit = -1;
  // Words put before the command, such as an strace that injects faults.
  std::vector<std::string> wrapper;
  StandardOutput out = StandardOutput::captured;
  std::string input;  // given on standard input (else /dev/null)
  // Standard output carries binary data: never fold its line ends.
  bool binary_output = false;
};

RunOptions with_file_size_limit(long bytes);
RunOptions wrapped_in(std::vector<std::string> wrapper);
RunOptions with_standard_output(StandardOutput out);
RunOptions with_standard_input(std::string input);
RunOptions with_binary_output(RunOptions options = {});

// Runs `program` (a path) with `args` in the folder `cwd`. When
// $CONVERTER_LAUNCHER is set (for example "wine64"), it is started as
// "launcher program args...". For a Windows build, the CR LF line ends of
// standard output (unless it is binary) and standard error are turned into
// LF, and a bare LF is left as it is, so it shows.
CommandResult run_program(const std::string& cwd, const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options = {});

// True when the command ended by `signal` (the last run_program result).
bool ended_by_signal(const CommandResult& result, int signal);

#endif  // TESTS_COMMAND_RUNNER_H_

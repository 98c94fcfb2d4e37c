// fork/exec runner for the end-to-end tests (POSIX hosts only).
#include "command_runner.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace {

// A variable that is set but empty counts as not set.
std::string env_or(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

std::string without_carriage_returns(const std::string& text) {
  std::string lines;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    lines += text[i];
  }
  return lines;
}

// Opens the file anew by its path, so reading starts at the first byte wherever the writer's
// descriptor stands. A file that cannot be opened gives an empty string.
std::string slurp_and_remove(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  unlink(path.c_str());
  return text.str();
}

}  // namespace

std::string command_dir() { return env_or("CONVERTER_BIN_DIR", CONVERTER_BIN_DIR); }

std::string executable_suffix() { return env_or("CONVERTER_EXE_SUFFIX", ""); }

// Judged from the suffix alone, so a test run on a Windows build must set the suffix variable, not
// just the folder.
bool windows_build() { return executable_suffix() == ".exe"; }

std::string command_path(const std::string& name) { return command_dir() + "/" + name + executable_suffix(); }

RunOptions with_file_size_limit(long bytes) {
  RunOptions options;
  options.file_size_limit = bytes;
  return options;
}

RunOptions wrapped_in(std::vector<std::string> wrapper) {
  RunOptions options;
  options.wrapper = std::move(wrapper);
  return options;
}

RunOptions with_standard_output(StandardOutput out) {
  RunOptions options;
  options.out = out;
  return options;
}

RunOptions with_standard_input(std::string input) {
  RunOptions options;
  options.input = std::move(input);
  return options;
}

// Takes options rather than making them, so it can be put around another helper, such as
// with_standard_input.
RunOptions with_binary_output(RunOptions options) {
  options.binary_output = true;
  return options;
}

bool ended_by_signal(const CommandResult& result, int signal) { return result.signal == signal; }

CommandResult run_program(const std::string& cwd, const std::string& program, const std::vector<std::string>& args,
                          const RunOptions& options) {
  // Captured through files outside `cwd`, so the folder holds only what the
  // command itself made.
  char out_template[] = "/tmp/converter-out-XXXXXX";
  char err_template[] = "/tmp/converter-err-XXXXXX";
  const int out_fd = mkstemp(out_template);
  const int err_fd = mkstemp(err_template);

  char in_template[] = "/tmp/converter-in-XXXXXX";
  const int in_fd = mkstemp(in_template);
  if (in_fd >= 0) {
    if (::write(in_fd, options.input.data(), options.input.size()) < 0) {}
    // The child shares this file offset, which the write left at the end: without the seek it
    // would read nothing.
    lseek(in_fd, 0, SEEK_SET);
    // The open descriptor keeps the contents alive, so no input file is left to remove later.
    unlink(in_template);
  }
  int pipe_ends[2] = {-1, -1};
  // The reading end is closed before the fork, so that no process holds it and the command's first
  // write already fails.
  if (options.out == StandardOutput::broken_pipe && pipe(pipe_ends) == 0) close(pipe_ends[0]);

  // The wrapper comes outermost: with "strace -f" and the launcher "wine64", the line is "strace
  // -f wine64 program args...".
  std::vector<std::string> words = options.wrapper;
  const std::string launcher = env_or("CONVERTER_LAUNCHER", "");
  if (!launcher.empty()) words.push_back(launcher);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into the strings of `words`, which must not change or go away before
  // execvp.
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  CommandResult result;
  const pid_t pid = fork();
  if (pid == 0) {
    // The child leaves by _exit, which runs no exit handlers and flushes no buffers copied from
    // the test process. A folder that cannot be entered gives status 126, a program that cannot be
    // started 127.
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // The default actions, whatever the test runner inherited: an ignored
    // SIGXFSZ or SIGPIPE would hide the very faults the tests look for.
    for (int signal : {SIGXFSZ, SIGPIPE, SIGINT, SIGTERM, SIGHUP}) std::signal(signal, SIG_DFL);
    // A blocked signal stays blocked across exec, so the mask is emptied as well as the actions
    // reset.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    if (options.file_size_limit >= 0) {
      // Windows has no SIGXFSZ: there a limit is a disk that fills up. Wine,
      // a Linux process, must not be ended by the signal on its behalf.
      if (windows_build()) std::signal(SIGXFSZ, SIG_IGN);
      const auto bytes = static_cast<rlim_t>(options.file_size_limit);
      // Soft and hard limit are both lowered. The cap also holds for the captured output, since
      // that goes to files too.
      const rlimit limit = {bytes, bytes};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    dup2(in_fd, STDIN_FILENO);
    switch (options.out) {
      case StandardOutput::captured: dup2(out_fd, STDOUT_FILENO); break;
      case StandardOutput::full_disk: {
        const int full = open("/dev/full", O_WRONLY);
        dup2(full, STDOUT_FILENO);
        break;
      }
      case StandardOutput::broken_pipe: dup2(pipe_ends[1], STDOUT_FILENO); break;
      case StandardOutput::closed: close(STDOUT_FILENO); break;
    }
    dup2(err_fd, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // If the fork or the wait fails, the result keeps its defaults, status -1 and signal 0.
  int wait_status = 0;
  if (pid > 0 && waitpid(pid, &wait_status, 0) == pid) {
    if (WIFEXITED(wait_status)) result.status = WEXITSTATUS(wait_status);
    if (WIFSIGNALED(wait_status)) result.signal = WTERMSIG(wait_status);
  }
  if (pipe_ends[1] >= 0) close(pipe_ends[1]);
  if (in_fd >= 0) close(in_fd);
  close(out_fd);
  close(err_fd);
  result.out = slurp_and_remove(out_template);
  if (windows_build() && !options.binary_output) result.out = without_carriage_returns(result.out);
  result.err = slurp_and_remove(err_template);
  if (windows_build()) result.err = without_carriage_returns(result.err);
  return result;
}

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

bool windows_build() { return executable_suffix() == ".exe"; }

std::string command_path(const std::string& name) {
  return command_dir() + "/" + name + executable_suffix();
}

CommandResult run_program(const std::string& cwd, const std::string& program,
                          const std::vector<std::string>& args, long file_size_limit) {
  // Captured through files outside `cwd`, so the folder holds only what the
  // command itself made.
  char out_template[] = "/tmp/converter-out-XXXXXX";
  char err_template[] = "/tmp/converter-err-XXXXXX";
  const int out_fd = mkstemp(out_template);
  const int err_fd = mkstemp(err_template);

  std::vector<std::string> words;
  const std::string launcher = env_or("CONVERTER_LAUNCHER", "");
  if (!launcher.empty()) words.push_back(launcher);
  words.push_back(program);
  words.insert(words.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(&word[0]);
  argv.push_back(nullptr);

  CommandResult result;
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    if (file_size_limit >= 0) {
      // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit = {static_cast<rlim_t>(file_size_limit), static_cast<rlim_t>(file_size_limit)};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    dup2(out_fd, STDOUT_FILENO);
    dup2(err_fd, STDERR_FILENO);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  int wait_status = 0;
  if (pid > 0 && waitpid(pid, &wait_status, 0) == pid && WIFEXITED(wait_status)) {
    result.status = WEXITSTATUS(wait_status);
  }
  close(out_fd);
  close(err_fd);
  result.out = slurp_and_remove(out_template);
  if (windows_build()) result.out = without_carriage_returns(result.out);
  result.err = slurp_and_remove(err_template);
  return result;
}

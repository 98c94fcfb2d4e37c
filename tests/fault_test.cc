// Runs cut short: a file-size limit, a failing system call, a signal, a
// standard output that cannot be written. Whatever happens, the run reports
// it, no incomplete output stays, and the input is never harmed.
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>

#include "end_to_end_fixture.h"

namespace {

bool have_strace() { return std::system("strace -V >/dev/null 2>&1") == 0; }

// An strace that makes the process's system calls fail or signals arrive
// exactly where wanted, and prints nothing of its own.
std::vector<std::string> inject(const std::string& rule) {
  return {"strace", "-f", "-qq", "-o", "/dev/null", "-e", "inject=" + rule, "--"};
}

const Bytes kData(4000, '\x5A');
const Bytes kObj = obj_file("_SOS 01 1200 1200\n", kData);
const char kValues[] = "ATTR:01h DTADR:1200h EXADR:1200h SIZE:0FA0h\n";

// System calls and signals are faked for POSIX programs only; under Wine
// they would hit Wine itself. And only for the static build: a dynamic one
// (a sanitizer build is one) makes system calls of its own as it loads, so
// "the second close" is not the output's there, and LeakSanitizer cannot run
// under strace.
bool posix_faults() { return have_strace() && !windows_build() && CONVERTER_STATIC_BUILD; }

using Faults = EndToEnd;

// One fault during a conversion, either into a new file or in place (the
// output path is the input itself). The input must come out unchanged, and
// the folder must hold nothing but the input.
struct Fault {
  const char* what;
  RunOptions options;
  bool needs_strace;
  int signal;           // the signal the run must end by, or 0 for status 1
  const char* message;  // what follows the header-values line, for status 1
};

std::vector<Fault> faults() {
  return {
      {"file-size limit, SIGXFSZ at its default action", with_file_size_limit(1024), false, 0,
       "%IN -> %OUT\ncannot write output file: %OUT\n"},
      // The limit holds for the captured standard output too: no message.
      {"no room for any file at all", with_file_size_limit(0), false, 0, nullptr},
      {"writev fails: disk full", wrapped_in(inject("writev:error=ENOSPC")), true, 0,
       "%IN -> %OUT\ncannot write output file: %OUT\n"},
      {"close fails: delayed write error", wrapped_in(inject("close:error=EIO:when=2")), true, 0,
       "%IN -> %OUT\ncannot write output file: %OUT\n"},
      {"the output cannot be created", wrapped_in(inject("openat:error=EACCES:when=2")), true, 0,
       "cannot open output file: %OUT\n"},
      {"SIGTERM during the write", wrapped_in(inject("writev:signal=SIGTERM")), true, SIGTERM, ""},
      {"SIGINT at the close", wrapped_in(inject("close:signal=SIGINT:when=2")), true, SIGINT, ""},
      {"SIGHUP as the output is opened", wrapped_in(inject("openat:signal=SIGHUP:when=2")), true, SIGHUP, ""},
      {"SIGTERM while the messages are written", wrapped_in(inject("write:signal=SIGTERM")), true, SIGTERM, ""},
      {"standard output is a full disk", with_standard_output(StandardOutput::full_disk), false, 0, nullptr},
      {"standard output is a pipe nobody reads", with_standard_output(StandardOutput::broken_pipe), false, 0, nullptr},
      {"standard output is closed", with_standard_output(StandardOutput::closed), false, 0, nullptr},
  };
}

std::string expand(std::string text, const std::string& in, const std::string& out) {
  for (std::size_t at; (at = text.find("%IN")) != std::string::npos;) text.replace(at, 3, in);
  for (std::size_t at; (at = text.find("%OUT")) != std::string::npos;) text.replace(at, 4, out);
  return text;
}

TEST_F(Faults, NoFaultLeavesAPartialOutputOrHarmsTheInput) {
  const bool strace = posix_faults();
  if (!strace) std::printf("note: the strace cases are left out: no strace, or not the static POSIX build\n");
  for (const bool in_place : {false, true}) {
    for (const Fault& fault : faults()) {
      if (fault.needs_strace && !strace) continue;
      SCOPED_TRACE(std::string(fault.what) + (in_place ? ", in place" : ", new file"));
      start_afresh();
      // In place: the obj input rewritten as obj, under a name with both markers.
      const std::string command = add_command(in_place ? "objzeobj" : "objzemzt");
      const std::string output = in_place ? "game.obj" : "game.mzt";
      write("game.obj", kObj);
      chmod((dir_ / "game.obj").c_str(), 0640);  // and the bits must stay
      // Under Wine a file-size limit holds for Wine's own files too: have its
      // server running before, so that only the command meets the limit.
      if (windows_build()) run_program(dir_.string(), command, {});
      const CommandResult result = run_program(dir_.string(), command, {"game.obj"}, fault.options);
      if (fault.signal != 0) {
        EXPECT_TRUE(ended_by_signal(result, fault.signal))
            << "status " << result.status << ", signal " << result.signal;
      } else {
        EXPECT_EQ(1, result.status);
        if (fault.message != nullptr) {
          EXPECT_EQ(kValues + expand(fault.message, "game.obj", output), result.out);
        }
      }
      EXPECT_EQ(kObj, read("game.obj")) << "the input changed";
      EXPECT_EQ(std::set<std::string>({"game.obj", command.substr(2)}), files()) << "something was left behind";
      if (windows_build()) continue;  // no permission bits there
      struct stat status;
      ASSERT_EQ(0, stat((dir_ / "game.obj").c_str(), &status));
      EXPECT_EQ(0640u, status.st_mode & 07777);
    }
  }
}

TEST_F(Faults, RenameFailingInPlaceKeepsTheInput) {
  if (!posix_faults()) GTEST_SKIP() << "needs strace and a static POSIX build";
  write("game.obj", kObj);
  const std::string command = add_command("objzeobj");
  const CommandResult result =
      run_program(dir_.string(), command, {"game.obj"}, wrapped_in(inject("rename:error=EXDEV")));
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(std::string(kValues) + "game.obj -> game.obj\ncannot write output file: game.obj\n", result.out);
  EXPECT_EQ(kObj, read("game.obj"));
  EXPECT_EQ(std::set<std::string>({"game.obj", "objzeobj"}), files());
}

TEST_F(Faults, AFolderThatTakesNoNewFileIsSaidToBeTheCause) {
  if (!posix_faults()) GTEST_SKIP() << "needs strace and a static POSIX build";
  // The file could be written, but its replacement is made beside it first:
  // the second openat, the new file, is refused as in a read-only folder.
  write("game.obj", kObj);
  const CommandResult result =
      run_program(dir_.string(), command_path(CONVERTER_EXECUTABLE), {"convert", "--to", "obj", "-f", "game.obj"},
                  wrapped_in(inject("openat:error=EACCES:when=2")));
  EXPECT_EQ(1, result.status);
  EXPECT_EQ(
      "mcconv: game.obj: cannot replace: the folder is not writable, and the new file is made there before it "
      "replaces this one (Permission denied)\n",
      result.err);
  EXPECT_EQ(kObj, read("game.obj"));
  EXPECT_EQ(std::set<std::string>({"game.obj"}), files());
}

// Each command of the front end makes its state at its start, from mmap in
// the static build: without the memory it says so and makes nothing.
TEST_F(Faults, EachFrontEndCommandSaysWhenItHasNoMemoryForItsRun) {
  if (!posix_faults()) GTEST_SKIP() << "needs strace and a static POSIX build";
  write("game.obj", kObj);
  const std::vector<std::vector<std::string>> commands = {{"info", "game.obj"},
                                                          {"list", "game.obj"},
                                                          {"convert", "--to", "p6", "game.obj"},
                                                          {"join", "--to", "mzt", "-o", "all.mzt", "game.obj"}};
  for (const std::vector<std::string>& args : commands) {
    const CommandResult result = run_program(dir_.string(), command_path(CONVERTER_EXECUTABLE), args,
                                             wrapped_in(inject("mmap:error=ENOMEM:when=1")));
    EXPECT_EQ(1, result.status) << args[0];
    EXPECT_EQ("mcconv: " + args[0] + ": out of memory\n", result.err) << args[0];
    EXPECT_EQ("", result.out) << args[0];
  }
  EXPECT_EQ(std::set<std::string>({"game.obj"}), files());
}

TEST_F(Faults, InPlaceRewriteKeepsThePermissionBits) {
  if (windows_build()) GTEST_SKIP() << "Windows has no permission bits";
  write("game.obj", obj_file("_SOS 1 2 3\r\n", kData));
  chmod((dir_ / "game.obj").c_str(), 0604);
  const CommandResult result = run_as("objzeobj", {"game.obj"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(obj_file("_SOS 01 0002 0003\n", kData), read("game.obj"));
  struct stat status;
  ASSERT_EQ(0, stat((dir_ / "game.obj").c_str(), &status));
  EXPECT_EQ(0604u, status.st_mode & 07777);
}

TEST_F(Faults, TheSameFileUnderAnotherNameIsReplacedNotEmptied) {
  // game.mzt and game.obj are one file (a hard link): emptying the output
  // would empty the input. The output name gets a new file instead.
  const Bytes mzt = mzt_file(0x01, "GAME" + Bytes(13, ' '), 0x1200, 0x1200, kCode);
  write("game.mzt", mzt);
  fs::create_hard_link(dir_ / "game.mzt", dir_ / "game.obj");
  CommandResult result = run("mztzeobj", {"game.mzt"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(obj_file("_SOS 01 1200 1200\n", kCode), read("game.obj"));
  EXPECT_EQ(mzt, read("game.mzt"));

  // "./game.obj" names the input as well.
  start_afresh();
  write("game.obj", obj_file("_SOS 1 2 3\n", kCode));
  result = run_as("objzeobj", {"./game.obj"});
  EXPECT_EQ("ATTR:01h DTADR:0002h EXADR:0003h SIZE:0008h\n./game.obj -> ./game.obj\n", result.out);
  EXPECT_EQ(obj_file("_SOS 01 0002 0003\n", kCode), read("game.obj"));
}

TEST_F(Faults, ALinkIsFollowedAndAFailureNeverRemovesIt) {
  write("keep/game.mzt", "old");
  fs::create_symlink("keep/game.mzt", dir_ / "game.mzt");
  write("game.obj", kObj);
  // The data goes to the link's target.
  CommandResult result = run("objzemzt", {"game.obj"});
  EXPECT_EQ(0, result.status);
  EXPECT_TRUE(fs::is_symlink(dir_ / "game.mzt"));
  EXPECT_EQ(mzt_file(0x01, "game" + Bytes(13, ' '), 0x1200, 0x1200, kData), read("keep/game.mzt"));
  // A failure removes the target this run emptied, and leaves the link.
  result = run_program(dir_.string(), command_path("objzemzt"), {"game.obj"}, with_file_size_limit(1024));
  EXPECT_EQ(1, result.status);
  EXPECT_TRUE(fs::is_symlink(dir_ / "game.mzt"));
  EXPECT_FALSE(exists("keep/game.mzt"));
}

TEST_F(Faults, AnIgnoredHangupDoesNotEndTheRun) {
  // Under nohup SIGHUP is ignored; held back, it must still not count.
  if (!posix_faults()) GTEST_SKIP() << "needs strace and a static POSIX build";
  write("game.obj", kObj);
  RunOptions options = wrapped_in({"nohup"});
  const std::vector<std::string> trace = inject("writev:signal=SIGHUP");
  options.wrapper.insert(options.wrapper.end(), trace.begin(), trace.end());
  const CommandResult result = run_program(dir_.string(), command_path("objzemzt"), {"game.obj"}, options);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(mzt_file(0x01, "game" + Bytes(13, ' '), 0x1200, 0x1200, kData), read("game.mzt"));
}

}  // namespace

namespace {

// The six commands stay as cheap as a minimal C program doing the same:
// at most 24 system calls from exec to exit, in the static release build.
TEST_F(Faults, EachCommandMakesAtMost24SystemCalls) {
  if (!posix_faults()) GTEST_SKIP() << "needs strace and the static POSIX build";
  const Bytes data(65535, '\x5A');
  const fs::path trace = dir_.string() + ".trace";
  for (const std::string& command : command_names()) {
    const std::string source = command.substr(0, command.find("ze"));
    const std::string input = "big." + source;
    start_afresh();
    write(input, source == "obj"  ? obj_file("_SOS 01 1200 1200\n", data)
                 : source == "p6" ? p6_file(0x01, 0x1200, 0x1200, "BIG   ", data)
                                  : mzt_file(0x01, "BIG" + Bytes(14, ' '), 0x1200, 0x1200, data));
    for (int run = 0; run < 2; ++run) {  // the output new, then already there
      SCOPED_TRACE(command + (run == 0 ? ", new output" : ", output there"));
      const CommandResult result = run_program(dir_.string(), command_path(command), {input},
                                               wrapped_in({"strace", "-f", "-qq", "-o", trace.string(), "--"}));
      ASSERT_EQ(0, result.status);
      std::istringstream lines(read_file(trace));
      int calls = 0;
      for (std::string line; std::getline(lines, line);) {
        if (line.find("+++") == std::string::npos && line.find("resumed>") == std::string::npos) ++calls;
      }
      EXPECT_LE(calls, 24);
      fs::remove(trace);
    }
  }
}

}  // namespace

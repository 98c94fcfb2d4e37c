// Runs cut short: a file-size limit, a failing system call, a signal, a
// standard output that cannot be written. Whatever happens, the run reports
// it, no incomplete output stays, and the input is never harmed.
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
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

// A recording cut short while it is read, between two reads: the run
// stops at read `stop_at` (strace sends it SIGSTOP there), the file is cut
// to `cut_to` bytes, and the run goes on. What it prints and its status
// are the run's; the wrapper only waits for the stop: the run stopped with
// at least `read_by_then` bytes of `file` read, not one of the stops of
// its start.
RunOptions cut_while_read(int stop_at, long read_by_then, long cut_to, const std::string& file) {
  const char script[] =
      "read_by_then=$1 cut_to=$2 file=$3; shift 3\n"
      "read_so_far() {  # where the run is in the file\n"
      "  for fd in /proc/$child/fd/*; do\n"
      "    [ \"$(readlink \"$fd\")\" = \"$PWD/$file\" ] && sed -n 's/^pos:[[:space:]]*//p' "
      "/proc/$child/fdinfo/${fd##*/} && return\n"
      "  done\n"
      "  echo 0\n"
      "}\n"
      "\"$@\" & tracer=$!\n"
      "for _ in $(seq 1000); do\n"
      "  child=$(tr -d ' ' </proc/$tracer/task/$tracer/children 2>/dev/null)\n"
      "  [ -n \"$child\" ] && state=$(cut -d' ' -f3 /proc/$child/stat 2>/dev/null) &&\n"
      "    { [ \"$state\" = t ] || [ \"$state\" = T ]; } &&\n"
      "    [ \"$(read_so_far)\" -ge \"$read_by_then\" ] && break\n"
      "  kill -0 $tracer 2>/dev/null || break\n"
      "  sleep 0.01\n"
      "done\n"
      "truncate -s \"$cut_to\" \"$file\"\n"
      // A SIGCONT that comes before the stop itself is lost: sent again
      // until the run goes on.
      "for _ in $(seq 500); do\n"
      "  kill -CONT $child 2>/dev/null || break\n"
      "  sleep 0.01\n"
      "  state=$(cut -d' ' -f3 /proc/$child/stat 2>/dev/null) || break\n"
      "  [ \"$state\" = t ] || [ \"$state\" = T ] || break\n"
      "done\n"
      "wait $tracer\n";
  RunOptions options =
      wrapped_in({"bash", "-c", script, "cut-while-read", std::to_string(read_by_then), std::to_string(cut_to), file});
  const std::vector<std::string> trace = inject("read:signal=SIGSTOP:when=" + std::to_string(stop_at));
  options.wrapper.insert(options.wrapper.end(), trace.begin(), trace.end());
  return options;
}

// Where record `record`'s program starts in a recording, in seconds, as
// info --json says.
double program_at(const CommandResult& json, int record) {
  const std::string line_start = "\"record\":" + std::to_string(record) + ",";
  const std::size_t line = json.out.find(line_start);
  const std::size_t at = json.out.find("\"at\":", line);
  return line == std::string::npos || at == std::string::npos ? -1 : std::atof(json.out.c_str() + at + 5);
}

// The names in `folder`.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  if (!fs::exists(folder)) return names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Three programs on tape, the file cut while it is read: in the third
// program, or in the silence after it. The programs written before are
// whole, nothing else is made, the change is said once and the run fails.
TEST_F(Faults, ARecordingCutWhileReadKeepsTheProgramsBeforeAndSaysSo) {
  if (!posix_faults()) GTEST_SKIP() << "needs strace and a static POSIX build";
  Bytes data;
  for (int i = 0; i < 3000; ++i) data += static_cast<char>(i * 7);
  write("a.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, data.substr(0, 300)));
  write("b.mzt", mzt_file(0x01, "SECOND" + Bytes(11, '\r'), 0x1200, 0x1200, data.substr(0, 500)));
  write("c.mzt", mzt_file(0x01, "THIRD" + Bytes(12, '\r'), 0x1200, 0x1200, data));
  ASSERT_EQ(0, run("mcconv", {"join", "--to", "wav", "-o", "tape.wav", "a.mzt", "b.mzt", "c.mzt"}).status);
  const CommandResult json = run("mcconv", {"info", "--json", "tape.wav"});
  ASSERT_EQ(0, json.status) << json.err;
  const double third = program_at(json, 3);
  ASSERT_GT(third, 10);
  const long size = static_cast<long>(read("tape.wav").size());
  const double seconds = static_cast<double>(size - 44) / 44100;  // 8-bit mono at 44.1 kHz
  // Read 64 KiB at a time after the header: stopped some seconds into the
  // third program's gap, the file is cut in the middle of that program, or
  // a tenth of a second before its end, in the silence after the program.
  const int stop_at = 2 + static_cast<int>((third + 3) * 44100 / 65536);
  // --all-records reads the file through once first, counting its records
  // for the width of the names' numbers: 256 bytes, then 64 KiB at a time.
  const int counting_reads = 1 + static_cast<int>((size - 256 + 65535) / 65536);
  const long in_third = 44 + static_cast<long>((third + seconds) / 2 * 44100);
  const long in_silence = size - 4410;
  struct Case {
    std::vector<std::string> args;
    long cut_to;
    int reads_before;               // the reads of a first pass before the one cut
    const char* message;            // the one line on standard error
    std::set<std::string> outputs;  // what is in out/ afterwards
    const char *shown, *not_shown;  // on standard output
  };
  const Case cases[] = {
      {{"convert", "--to", "mzt", "--all-records", "-d", "out", "cut.wav"},
       in_third,
       counting_reads,
       "program 3 at 0:",
       {"cut-1.mzt", "cut-2.mzt"},
       "",
       "-"},
      // Cut while its records are counted: nothing is written yet.
      {{"convert", "--to", "mzt", "--all-records", "-d", "out", "cut.wav"},
       in_third,
       0,
       "program 3 at 0:",
       {},
       "",
       "-"},
      {{"info", "cut.wav"}, in_third, 0, "program 3 at 0:", {}, "record 2: wav", "record 3: wav"},
      {{"info", "cut.wav"}, in_silence, 0, "cut.wav: the input", {}, "record 3: wav", "record 4"},
      {{"convert", "--to", "mzt", "-o", "out/one.mzt", "cut.wav"}, in_silence, 0, "cut.wav: the input", {}, "", "-"},
      {{"list", "cut.wav"}, in_silence, 0, "cut.wav: the input", {}, "", "record 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1] + ", cut at " + std::to_string(c.cut_to) + " of " + std::to_string(size) +
                 " after " + std::to_string(c.reads_before) + " reads");
    write("cut.wav", read("tape.wav"));
    fs::remove_all(dir_ / "out");
    fs::create_directory(dir_ / "out");
    const CommandResult result =
        run_program(dir_.string(), command_path("mcconv"), c.args,
                    cut_while_read(c.reads_before + stop_at, 65536L * (stop_at - 3), c.cut_to, "cut.wav"));
    EXPECT_EQ(c.cut_to, static_cast<long>(read("cut.wav").size())) << "the file was cut while it was read";
    EXPECT_EQ(1, result.status) << result.err;
    EXPECT_NE(std::string::npos, result.err.find(c.message)) << result.err;
    EXPECT_NE(std::string::npos, result.err.find(": the input changed while it was read\n")) << result.err;
    EXPECT_EQ(1, std::count(result.err.begin(), result.err.end(), '\n')) << result.err;
    EXPECT_EQ(c.outputs, names_in(dir_ / "out"));
    if (c.outputs.count("cut-1.mzt") != 0) {
      EXPECT_EQ(read("a.mzt"), read("out/cut-1.mzt"));
      EXPECT_EQ(read("b.mzt"), read("out/cut-2.mzt"));
    }
    EXPECT_NE(std::string::npos, result.out.find(c.shown)) << result.out;
    EXPECT_EQ(std::string::npos, result.out.find(c.not_shown)) << result.out;
  }
}

}  // namespace

namespace {

// The six commands stay as cheap as a minimal C program doing the same:
// at most 24 system calls from exec to exit, in the static release build.
// A pulse file is read as a recording is: a read that fails after the
// first bytes is said, and nothing of what came before is taken for all.
TEST_F(Faults, AReadFailingInAPulseFileIsSaid) {
  if (!posix_faults()) GTEST_SKIP() << "needs strace and a static POSIX build";
  write("p.mzt", mzt_file(0x01, "FIRST" + Bytes(12, '\r'), 0x1200, 0x1200, kData));
  ASSERT_EQ(0, run("mcconv", {"convert", "--to", "lep", "p.mzt"}).status);
  for (const char* command : {"info", "convert"}) {
    SCOPED_TRACE(command);
    std::vector<std::string> args = {command, "p.lep"};
    if (std::string(command) == "convert") args = {command, "--to", "mzt", "-o", "back.mzt", "p.lep"};
    // The first read takes the 256 bytes that tell the format; the next fail.
    const CommandResult result =
        run_program(dir_.string(), command_path("mcconv"), args, wrapped_in(inject("read:error=EIO:when=2+")));
    EXPECT_EQ(1, result.status);
    EXPECT_EQ("mcconv: p.lep: cannot read: Input/output error\n", result.err);
    EXPECT_FALSE(exists("back.mzt"));
  }
}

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

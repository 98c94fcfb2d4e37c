// Input from anywhere and disks that fail: every case ends with its message,
// status 1 where it fails, and no output file that could pass for a good one.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "end_to_end_fixture.h"

namespace {

struct SourceFormat {
  const char* command;
  const char* input_name;
  const char* output_name;
};
const SourceFormat kSources[] = {
    {"objzemzt", "in.obj", "in.mzt"},
    {"p6zeobj", "in.p6", "in.obj"},
    {"mztzep6", "in.mzt", "in.p6"},
};

TEST_F(EndToEnd, EmptyFileAndDirectoryAreRefusedForEverySourceFormat) {
  for (const SourceFormat& source : kSources) {
    SCOPED_TRACE(source.command);
    start_afresh();
    write(source.input_name, "");
    CommandResult result = run(source.command, {source.input_name});
    EXPECT_EQ("illegal format\n", result.out);
    EXPECT_EQ(1, result.status);

    start_afresh();
    fs::create_directory(dir_ / source.input_name);
    result = run(source.command, {source.input_name});
    // A directory opens for reading on POSIX systems but yields no bytes;
    // Windows refuses to open it.
    EXPECT_EQ(windows_build() ? "cannot open input file: " + std::string(source.input_name) + "\n" : "illegal format\n",
              result.out);
    EXPECT_EQ("", result.err);
    EXPECT_EQ(1, result.status);
    EXPECT_FALSE(exists(source.output_name));
  }
}

TEST_F(EndToEnd, LargeInputsUseOnlyTheDeclaredOrFirstBytes) {
  const Bytes mebibyte(1 << 20, '\xEE');
  write("big.obj", obj_file("_SOS 01 1200 1200\n", mebibyte));
  CommandResult result = run("objzemzt", {"big.obj"});
  EXPECT_EQ("illegal format\n", result.out) << "64 KiB or more of obj data cannot be declared";
  EXPECT_FALSE(exists("big.mzt"));

  const Bytes p6 = p6_file(0x01, 0x1200, 0x1200, "BIG   ", kCode);
  write("big.p6", p6 + mebibyte);
  result = run("p6zemzt", {"big.p6"});
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(mzt_file(0x01, "BIG" + Bytes(14, ' '), 0x1200, 0x1200, kCode), read("big.mzt"));
}

// Writes `header` and then bytes without end into the FIFO `path`, until the
// reader goes away. Returns the writer's process id.
pid_t feed_endless(const fs::path& path, const Bytes& header) {
  const pid_t pid = fork();
  if (pid == 0) {
    signal(SIGPIPE, SIG_IGN);
    const int fd = open(path.c_str(), O_WRONLY);
    if (fd < 0 || ::write(fd, header.data(), header.size()) < 0) _exit(1);
    const Bytes chunk(4096, '\x5A');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {}
    _exit(0);
  }
  return pid;
}

TEST_F(EndToEnd, EndlessInputIsReadOnlyAsFarAsTheFormatNeeds) {
  struct Case {
    const char* command;
    const char* input;
    Bytes header;
    const char* out;
  };
  const Case cases[] = {
      {"objzep6", "in.obj", "_SOS 01 1200 1200\n", "illegal format\n"},
      {"mztzeobj", "in.mzt", mzt_file(0x01, Bytes(17, ' '), 0x1200, 0x1200, "").substr(0, 128), "illegal format\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    start_afresh();
    ASSERT_EQ(0, mkfifo((dir_ / c.input).c_str(), 0600));
    const pid_t writer = feed_endless(dir_ / c.input, c.header);
    const CommandResult result = run(c.command, {c.input});
    EXPECT_EQ(c.out, result.out);
    EXPECT_EQ(1, result.status);
    int status = 0;
    waitpid(writer, &status, 0);
  }
  // A declared size is read and the rest of the stream left alone.
  start_afresh();
  ASSERT_EQ(0, mkfifo((dir_ / "in.mzt").c_str(), 0600));
  Bytes header = mzt_file(0x01, "TAPE" + Bytes(13, '\r'), 0x1200, 0x1200, Bytes(300, '\x5A'));
  header.resize(128);
  const pid_t writer = feed_endless(dir_ / "in.mzt", header);
  const CommandResult result = run("mztzep6", {"in.mzt"});
  EXPECT_EQ("ATTR:01h DTADR:1200h EXADR:1200h SIZE:012Ch\nin.mzt -> in.p6\n", result.out);
  EXPECT_EQ(p6_file(0x01, 0x1200, 0x1200, "TAPE  ", Bytes(300, '\x5A')), read("in.p6"));
  int status = 0;
  waitpid(writer, &status, 0);
}

TEST_F(EndToEnd, InputPathOf4000Characters) {
  // Sixteen folders of 240 characters, then the file: 4,000 characters in all.
  std::string path;
  for (int i = 0; i < 16; ++i) path += std::string(239, static_cast<char>('a' + i)) + "/";
  path += std::string(4000 - path.size() - 4, 'z') + ".obj";
  ASSERT_EQ(4000u, path.size());
  write(path, obj_file("_SOS 01 1200 1200\n", kCode));
  const CommandResult result = run("objzemzt", {path});
  // The base path is the first 251 characters: the first folder and the
  // start of the second one's name.
  const std::string output = path.substr(0, 251) + ".mzt";
  EXPECT_EQ("ATTR:01h DTADR:1200h EXADR:1200h SIZE:0008h\n" + path + " -> " + output + "\n", result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_EQ(mzt_file(0x01, path.substr(0, 17), 0x1200, 0x1200, kCode), read(output));
}

TEST_F(EndToEnd, NamesOfWhitespaceOrHighBytesPassAsTheFieldsAllow) {
  struct Case {
    const char* command;
    std::string input;
    Bytes contents;
    std::string output;
    Bytes expected;
  };
  const Case cases[] = {
      {"mztzep6", "w.mzt", mzt_file(0x01, Bytes(" \t\r\n\x0B\x0C           ", 17), 0x1200, 0x1200, kCode), "w.p6",
       p6_file(0x01, 0x1200, 0x1200, "      ", kCode)},
      {"mztzep6", "h.mzt", mzt_file(0x01, "\x80\xFF\xA5\xE3\x81\x82" + Bytes(11, '\r'), 0x1200, 0x1200, kCode), "h.p6",
       p6_file(0x01, 0x1200, 0x1200, "\x80\xFF\xA5\xE3\x81\x82", kCode)},
      {"objzemzt", "   .obj", obj_file("_SOS 01 1200 1200\n", kCode), "   .mzt",
       mzt_file(0x01, Bytes(17, ' '), 0x1200, 0x1200, kCode)},
      {"objzep6", "\xE3\x81\x82\xFF.obj", obj_file("_SOS 01 1200 1200\n", kCode), "\xE3\x81\x82\xFF.p6",
       p6_file(0x01, 0x1200, 0x1200, "\xE3\x81\x82\xFF  ", kCode)},
      {"p6zemzt", "s.p6", p6_file(0x01, 0x1200, 0x1200, "\x80 \xFF   ", kCode), "s.mzt",
       mzt_file(0x01, "\x80 \xFF" + Bytes(14, ' '), 0x1200, 0x1200, kCode)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    // A Windows program gets its arguments in the ANSI code page, where these
    // bytes are not a valid name.
    if (windows_build() && static_cast<unsigned char>(c.input[0]) >= 0x80) continue;
    start_afresh();
    write(c.input, c.contents);
    const CommandResult result = run(c.command, {c.input});
    EXPECT_EQ(0, result.status) << result.out;
    EXPECT_EQ(c.expected, read(c.output));
  }
}

TEST_F(EndToEnd, OutputFailingHalfWayIsReportedAndRemoved) {
  const Bytes data(4000, '\x5A');
  write("game.obj", obj_file("_SOS 01 1200 1200\n", data));
  const CommandResult result =
      run_program(dir_.string(), command_path("objzemzt"), {"game.obj"}, with_file_size_limit(1024));
  EXPECT_EQ(
      "ATTR:01h DTADR:1200h EXADR:1200h SIZE:0FA0h\n"
      "game.obj -> game.mzt\n"
      "cannot write output file: game.mzt\n",
      result.out);
  EXPECT_EQ(1, result.status);
  EXPECT_FALSE(exists("game.mzt"));
}

TEST_F(EndToEnd, OutputPathEqualToTheInputPath) {
  // The whole input is read before the file is replaced.
  const Bytes data(65535, '\x20');
  write("big.obj", obj_file("_SOS 1 2 3\r\n", data));
  const std::string objzeobj = add_command("objzeobj");
  CommandResult result = run_program(dir_.string(), objzeobj, {"big.obj"});
  EXPECT_EQ("ATTR:01h DTADR:0002h EXADR:0003h SIZE:FFFFh\nbig.obj -> big.obj\n", result.out);
  EXPECT_EQ(0, result.status);
  EXPECT_TRUE(same_bytes(obj_file("_SOS 01 0002 0003\n", data), read("big.obj")));

  // A failed rewrite is reported, and the input stays as it was.
  const Bytes before = read("big.obj");
  result = run_program(dir_.string(), objzeobj, {"big.obj"}, with_file_size_limit(1024));
  EXPECT_EQ(
      "ATTR:01h DTADR:0002h EXADR:0003h SIZE:FFFFh\n"
      "big.obj -> big.obj\n"
      "cannot write output file: big.obj\n",
      result.out);
  EXPECT_EQ(1, result.status);
  EXPECT_TRUE(same_bytes(before, read("big.obj")));
  EXPECT_EQ(std::set<std::string>({"big.obj", windows_build() ? "objzeobj.exe" : "objzeobj"}), files());
}

}  // namespace

// Opening an input file by path (or standard input) as a byte source, and
// what identifies the file, so that an output path naming the same file is
// recognised however it is spelt ("a.mzt", "./a.mzt", a hard link).
#ifndef PLATFORM_INPUT_FILE_H_
#define PLATFORM_INPUT_FILE_H_

#include <cstdint>

#include "platform/byte_source.h"

struct FileIdentity {
  bool known = false;  // false for standard input from a pipe and the like
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  unsigned mode = 0;  // permission bits, kept when the file is replaced
};

// Opens `path` for binary reading. Returns false, with errno set, when it
// cannot be opened.
bool open_input(const char* path, ByteSource& source, FileIdentity& identity);

// Starts `source` on standard input, in binary mode.
void open_standard_input(ByteSource& source, FileIdentity& identity);

// Closes what open_input opened; standard input is left open.
void close_input(ByteSource& source);

// True when `path` is the file `identity` describes, however it is spelt.
bool path_is_file(const char* path, const FileIdentity& identity);

// True when standard input is a terminal, where no file data comes from.
bool standard_input_is_terminal();

#endif  // PLATFORM_INPUT_FILE_H_

// The output file, written so that nothing is ever left half written and no
// file is lost: every converter writes its output through here.
//
// - A path where nothing exists is created; a failure removes it again.
// - An existing regular file is emptied and written (the six commands), or
//   refused ("already exists"), or replaced through a temporary file in the
//   same folder that is renamed over it once complete, so that a failure
//   leaves it as it was. The input file itself is always replaced that way.
// - A symbolic link is followed: its target is the output, treated exactly as
//   if its path had been given. A failure never removes the link.
// - Anything else (/dev/null, a FIFO, a terminal) is written directly and is
//   never removed.
#ifndef PLATFORM_OUTPUT_FILE_H_
#define PLATFORM_OUTPUT_FILE_H_

#include <cstddef>
#include <cstdio>

#include "platform/input_file.h"

constexpr std::size_t kOutputPathCapacity = 4096;

// What to do with a regular file that is already at the output path.
enum class ExistingOutput {
  empty_it,  // write over it in place (the six commands)
  refuse,    // leave it; opening reports OutputOpen::exists
  replace,   // replace it whole, through a temporary file
};

enum class OutputOpen { opened, exists, failed };

struct OutputFile {
  int descriptor = -1;
  void* handle = nullptr;               // Windows: the file handle
  bool remove_on_failure = false;       // this run created or emptied a regular file
  bool via_temporary = false;           // written to `temporary`, renamed to `path` at commit
  bool standard_output = false;         // descriptor 1: never closed or removed here
  unsigned mode = 0;                    // permission bits the temporary gets
  char path[kOutputPathCapacity] = {};  // the file finally written (a link resolved)
  char temporary[kOutputPathCapacity] = {};
};

// Opens the output at `path`. `input` (may be null) is the file the data came
// from: an output path naming it is replaced through a temporary file.
// Returns `failed` with errno set when it cannot be opened.
OutputOpen open_output(const char* path, ExistingOutput existing, const FileIdentity* input, OutputFile& file);

// Makes standard output the output: written directly, in binary mode, and
// never removed.
void open_standard_output(OutputFile& file);

// True when standard output is a terminal, where binary data has no place.
bool standard_output_is_terminal();

// Makes the folder `path` and any missing parents. Returns false, with errno
// set, when one cannot be made.
bool make_folders(const char* path);

// Writes `header_length` bytes of `header`, then `size` bytes of `data`,
// resuming after short writes. Returns false when a write failed.
bool write_output(OutputFile& file, const unsigned char* header, std::size_t header_length, const unsigned char* data,
                  std::size_t size);

// A stdio stream onto the open output, for a writer that prints (the
// picture of a recording): over a copy of the file's descriptor, so that
// fclose of it leaves the output open for close_output and the commit.
// Null, with errno set, when one cannot be made.
std::FILE* output_stream(OutputFile& file);

// Closes the file. Returns false (errno set) when the close, and with it a
// delayed write, failed. The output is complete but not yet committed.
bool close_output(OutputFile& file);

// Puts a temporary file in place of the output (rename). Returns false, with
// errno set, when that failed; the temporary is then removed.
bool commit_output(OutputFile& file);

// After a failure: closes the file if it is open and removes what this run
// made (the temporary, or a file it created or emptied). Removes nothing else.
void discard_output(OutputFile& file);

// What a caller does around finishing an output: get the run's messages out
// (the output counts as made only once they are), and say why it failed.
struct OutputHooks {
  // Called once the output is written and closed; false when the messages
  // could not be delivered. Null: nothing to deliver.
  bool (*deliver)(void* context) = nullptr;
  // Called with the errno of a failed write, close or rename, after what
  // this run made was removed. Null: nothing to say.
  void (*failed)(const OutputFile& file, int error, void* context) = nullptr;
  void* context = nullptr;
};

// The one way an output is finished. `written` is false, with `error` its
// errno (0: already reported), when writing failed. Closes the file; then,
// if all went well and the messages were delivered, puts it in place (a
// temporary renamed over the old file); otherwise removes what this run
// made. An interrupt held meanwhile ends the process here, after the
// removal. Returns true when the output is complete and in place.
bool finish_output(OutputFile& file, bool written, int error, const OutputHooks& hooks);

// After an output could not be opened, or its run gave up on it: removes
// what this run made, then lets a held interrupt end the process.
void abandon_output(OutputFile& file);

#endif  // PLATFORM_OUTPUT_FILE_H_

// Inputs named on the command line: a path, or "-" for standard input.
#ifndef FRONTEND_NAMED_INPUT_H_
#define FRONTEND_NAMED_INPUT_H_

#include <cstddef>

#include "platform/byte_source.h"
#include "platform/input_file.h"

// Opens `path`, or standard input for "-". On failure reports it and leaves
// the reason in `reason`.
bool open_named_input(const char* path, ByteSource& source, FileIdentity& identity, char* reason, std::size_t capacity);

// True for the "-" that stands for standard input or output.
bool is_standard_stream(const char* path);

// With no FILE, standard input is the input when it is not a terminal (as
// gzip does): sets `files` to "-" then.
void take_standard_input_when_no_file(char**& files, int& count);

// How messages name an input or an output: its path, or "standard input" and
// "standard output" for "-", never "-".
const char* input_name(const char* path);
const char* output_name(const char* path);

#endif  // FRONTEND_NAMED_INPUT_H_

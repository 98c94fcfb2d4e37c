// What the mcconv commands share: their options, the exit status they build
// up, and the lines they print about one file.
#ifndef FRONTEND_COMMAND_LINE_H_
#define FRONTEND_COMMAND_LINE_H_

#include <cstddef>
#include <cstdint>

#include "driver/byte_source.h"
#include "driver/format_table.h"
#include "driver/image_record.h"
#include "driver/input_file.h"
#include "frontend/image_reader.h"

// The exit status: 0 clean, 2 once a warning was given, 1 once anything
// failed (gzip's convention). A failure outranks a warning.
struct Outcome {
  int status = 0;
  void failed() { status = 1; }
  void warned() {
    if (status == 0) status = 2;
  }
};

// Prints "mcconv: FILE: TEXT" on standard error.
void report_problem(const char* file, const char* text);

// Prints `format` (with `argument`) and the pointer to --help on standard
// error; returns the status of a usage error, 1.
int usage_error(const char* format, const char* argument = "");

// Header values given on the command line, replacing those read.
struct HeaderOverrides {
  bool has_load = false, has_exec = false, has_attr = false;
  std::int32_t load = 0, exec = 0, attr = 0;
  const char* name = nullptr;
};

// Takes the value of --load, --exec, --attr or --name (`option`) into
// `overrides`, by the command line's rules: hexadecimal with an optional 0x,
// at most FFFF for an address and FF for the attribute. Returns false for
// any other value, with the usage message (ending in a line feed) in
// `message`.
bool take_header_option(const char* option, const char* text, HeaderOverrides& overrides, char* message,
                        std::size_t capacity);

// Options of convert and join.
struct ConversionOptions {
  const FormatEntry* to = nullptr;
  const FormatEntry* from = nullptr;  // null: recognise each input
  const char* output = nullptr;       // -o
  const char* folder = nullptr;       // -d
  bool force = false;
  bool verbose = false;
  bool all_records = false;
  int record = 0;  // --record N; 0 when not given (the first)
  HeaderOverrides overrides;
  char** files = nullptr;
  int file_count = 0;
};

// Parses the options of `command` ("convert" or "join") from argv[1...].
// Returns -1 when the command should go on, else the exit status (0 after
// --help, 1 after a usage error, already reported).
int parse_conversion_options(const char* command, int argc, char* argv[], ConversionOptions& options);

// Reads a hexadecimal number, with an optional 0x prefix, of at most
// `maximum`. Returns false for anything else.
bool parse_hex(const char* text, std::int32_t maximum, std::int32_t& value);

// Gives a record the values its format does not carry: obj and bin take
// their name from the input's file name (none for standard input); bin has
// no header at all, so its attribute is 01 and both addresses are --load.
void complete_record(const FormatEntry& format, const char* input_path, const HeaderOverrides& overrides,
                     ImageRecord& record);

// Puts the values given on the command line into `record`.
void apply_overrides(const HeaderOverrides& overrides, ImageRecord& record);

// Applies the overrides to `record`, and writes its header in `target` at
// `out`. Converted to its own format (p6 to p6, mzt to mzt), a record keeps
// its header byte for byte (name padding, reserved bytes and all) but for
// the values given on the command line; a new --name rewrites the header
// whole. Returns the header's length.
std::size_t make_header(const FormatEntry& target, const RecordReport& report, const HeaderOverrides& overrides,
                        ImageRecord& record, unsigned char* out);

// Opens `path`, or standard input for "-". On failure reports it and leaves
// the reason in `reason`.
bool open_named_input(const char* path, ByteSource& source, FileIdentity& identity, char* reason,
                      std::size_t capacity);

// True for the "-" that stands for standard input or output.
bool is_standard_stream(const char* path);

#endif  // FRONTEND_COMMAND_LINE_H_

// The fixed table of file formats: which reader and which header writer a
// command name selects, and the extension of the output.
#ifndef DRIVER_FORMAT_TABLE_H_
#define DRIVER_FORMAT_TABLE_H_

#include <cstddef>

#include "driver/byte_source.h"
#include "driver/image_record.h"
#include "driver/read_result.h"

// A reader fills the record from its input; it leaves SIZE at 0 when the
// input is not of its format, and says why in the result. It prints nothing.
using ReadFunction = ReadResult (*)(ByteSource& input, ImageRecord& record);

// A header writer puts the format's header, and nothing else, at `out` (room
// for kLargestHeader bytes) from a record whose values are already reduced to
// 8 and 16 bits. Returns the header's length.
using WriteHeaderFunction = std::size_t (*)(const ImageRecord& record, unsigned char* out);

struct FormatEntry {
  const char* source_marker;  // "objze": the command reads this format
  const char* target_marker;  // "zeobj": the command writes this format
  const char* extension;      // appended to the base path for the output
  ReadFunction read;
  WriteHeaderFunction write_header;
};

// The longest header any format writes (mzt), for sizing the output buffer.
constexpr std::size_t kLargestHeader = 128;

// Returns the format called `name` ("obj", "p6", "mzt", or "bin" for a raw
// binary, which no command name selects), or nullptr for any other name.
const FormatEntry* find_format_by_name(const char* name);

// The format's name: its extension without the dot.
inline const char* format_name(const FormatEntry& format) { return format.extension + 1; }

// Returns the first row, in table order (obj, p6, mzt), whose source marker
// occurs anywhere in `program`, or nullptr when none does.
const FormatEntry* find_source_format(const char* program);

// Returns the first row, in table order, whose target marker occurs anywhere
// in `program`, or nullptr when none does.
const FormatEntry* find_target_format(const char* program);

#endif  // DRIVER_FORMAT_TABLE_H_

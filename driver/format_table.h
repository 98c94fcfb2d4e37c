// The fixed table of file formats: which reader and which header writer a
// command name selects, and the extension of the output.
#ifndef DRIVER_FORMAT_TABLE_H_
#define DRIVER_FORMAT_TABLE_H_

#include <cstddef>
#include <cstdio>

#include "driver/image_record.h"

// A reader fills the record from a file open for binary reading; it leaves
// SIZE at 0 when the file is not of its format. It prints nothing.
using ReadFunction = void (*)(std::FILE* file, ImageRecord& record);

// A header writer writes the format's header, and nothing else, from a record
// whose values are already reduced to 8 and 16 bits.
using WriteHeaderFunction = void (*)(std::FILE* file, const ImageRecord& record);

struct FormatEntry {
  const char* source_marker;  // "objze": the command reads this format
  const char* target_marker;  // "zeobj": the command writes this format
  const char* extension;      // appended to the base path for the output
  ReadFunction read;
  WriteHeaderFunction write_header;
};

// The longest header any format writes (mzt), for sizing the output buffer.
constexpr std::size_t kLargestHeader = 128;

// Returns the first row, in table order (obj, p6, mzt), whose source marker
// occurs anywhere in `program`, or nullptr when none does.
const FormatEntry* find_source_format(const char* program);

// Returns the first row, in table order, whose target marker occurs anywhere
// in `program`, or nullptr when none does.
const FormatEntry* find_target_format(const char* program);

#endif  // DRIVER_FORMAT_TABLE_H_

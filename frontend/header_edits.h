// The header values a user gives on the command line (or in the web page),
// and the values a record gets that its format does not carry.
#ifndef FRONTEND_HEADER_EDITS_H_
#define FRONTEND_HEADER_EDITS_H_

#include <cstddef>
#include <cstdint>

#include "formats/format_table.h"
#include "formats/image_record.h"
#include "formats/record_bytes.h"

// Header values given on the command line, replacing those read.
struct HeaderOverrides {
  bool has_load = false, has_exec = false, has_attr = false;
  std::int32_t load = 0, exec = 0, attr = 0;
  const char* name = nullptr;
};

// Which value an edit changes.
enum class HeaderValue : unsigned char { load, exec, attr, name };

// Takes `text` as the new `value` into `overrides`, by the command line's
// rules: hexadecimal (parse_hex), at most FFFF for an address and FF
// for the attribute; any name. Returns false for any other value, with the
// usage message (ending in a line feed) in `message`.
bool take_header_value(HeaderValue value, const char* text, HeaderOverrides& overrides, char* message,
                       std::size_t capacity);

// Why `text` cannot be `value` ("not a hexadecimal address from 0 to
// FFFF"), or null when it can.
const char* header_value_problem(HeaderValue value, const char* text);

// Reads a hexadecimal number of at most `maximum`, written 1200, 0x1200,
// $1200 or 1200h. Returns false for anything else.
bool parse_hex(const char* text, std::int32_t maximum, std::int32_t& value);

// Gives a record the values its format does not carry: a format without a
// name takes it from the input's file name (none for standard input); one
// without a header at all (bin) gets attribute 01 and --load as both
// addresses.
void complete_record(const FormatEntry& format, const char* input_path, const HeaderOverrides& overrides,
                     ImageRecord& record);

// Puts the values given on the command line into `record`, a name in the
// characters of `code` (the format the record is shown or written in).
void apply_overrides(const HeaderOverrides& overrides, NameCode code, ImageRecord& record);

// True when the typed `name` (null: none given) has only characters and
// escapes that `target`'s name code has; otherwise false, with the usage
// message (ending in a line feed) in `message`.
bool name_fits_code(const char* name, const FormatEntry& target, char* message, std::size_t capacity);

// A record as read from `input_path` in `source`, with `kept` its header as
// the input held it: completes it, carries its name into the target's code,
// applies the overrides and makes its bytes in `target`. A new name rewrites the header whole; other edits keep the
// bytes of a header written back to its own format wherever the values did not change.
void edited_record_bytes(const FormatEntry& source, const FormatEntry& target, const char* input_path,
                         const KeptHeader& kept, const HeaderOverrides& overrides, ImageRecord& record,
                         RecordBytes& out);

#endif  // FRONTEND_HEADER_EDITS_H_

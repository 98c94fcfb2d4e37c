// Header values from the command line.
#include "frontend/header_edits.h"

#include <cstdio>
#include <cstring>

#include "formats/hex_digits.h"
#include "frontend/messages.h"
#include "frontend/named_input.h"
#include "frontend/output_name.h"

bool take_header_value(HeaderValue value, const char* text, HeaderOverrides& overrides, char* message,
                       std::size_t capacity) {
  switch (value) {
    // Only the pointer is kept, so `text` must live as long as `overrides` is used.
    case HeaderValue::name: overrides.name = text; return true;
    case HeaderValue::attr:
      if (!parse_hex(text, 0xFF, overrides.attr)) break;
      overrides.has_attr = true;
      return true;
    case HeaderValue::load:
      if (!parse_hex(text, 0xFFFF, overrides.load)) break;
      overrides.has_load = true;
      return true;
    case HeaderValue::exec:
      if (!parse_hex(text, 0xFFFF, overrides.exec)) break;
      overrides.has_exec = true;
      return true;
  }
  // Only a failed parse_hex gets here, so the last choice can only be exec. The has_ flag was not
  // set by this call.
  const char* option = value == HeaderValue::attr ? "--attr" : value == HeaderValue::load ? "--load" : "--exec";
  std::snprintf(message, capacity, kBadValue, option, text, header_value_problem(value, text));
  return false;
}

// The limits must stay equal to those in take_header_value, which prints this result as a string
// and so relies on it not being null after a failed parse.
const char* header_value_problem(HeaderValue value, const char* text) {
  std::int32_t number = 0;
  switch (value) {
    case HeaderValue::name: return nullptr;
    case HeaderValue::attr: return parse_hex(text, 0xFF, number) ? nullptr : kNotAByte;
    case HeaderValue::load:
    case HeaderValue::exec: return parse_hex(text, 0xFFFF, number) ? nullptr : kNotAnAddress;
  }
  return nullptr;
}

bool parse_hex(const char* text, std::int32_t maximum, std::int32_t& value) {
  // The forms people write: 1200, 0x1200, $1200, and 1200h as info prints.
  std::size_t length = std::strlen(text);
  // One prefix or suffix is taken off, not both: 0x1200h keeps its h and is refused as a bad
  // digit. A lone $ or 0x leaves no digits and is refused below.
  if (text[0] == '$') {
    ++text, --length;
  } else if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text += 2, length -= 2;
  } else if (length > 1 && (text[length - 1] == 'h' || text[length - 1] == 'H')) {
    --length;
  }
  if (length == 0) return false;
  long long number = 0;
  for (const char* end = text + length; text != end; ++text) {
    const int digit = hex_digit_value(*text);
    if (digit < 0) return false;
    number = number * 16 + digit;
    // Checked after each digit, so a long string cannot overflow `number`. With a maximum of FFFF,
    // 10000 reaches 65536 at its last digit and is refused, while leading zeros do no harm.
    if (number > maximum) return false;
  }
  value = static_cast<std::int32_t>(number);
  return true;
}

void complete_record(const FormatEntry& format, const char* input_path, const HeaderOverrides& overrides,
                     ImageRecord& record) {
  if (format.name_width == 0) {
    if (is_standard_stream(input_path)) {
      record.name[0] = '\0';
    } else {
      program_name_from_path(input_path, record.name, sizeof record.name);
    }
  }
  if (!format.carries_values) {
    record.ATTR = 0x01;
    // Without --load this is 0 for both addresses; a separate --exec is put in afterwards by
    // apply_overrides.
    record.DTADR = record.EXADR = overrides.load;
  }
}

void apply_overrides(const HeaderOverrides& overrides, ImageRecord& record) {
  if (overrides.has_load) record.DTADR = overrides.load;
  if (overrides.has_exec) record.EXADR = overrides.exec;
  if (overrides.has_attr) record.ATTR = overrides.attr;
  // A name longer than the record's field is cut to fit, with its closing NUL.
  if (overrides.name != nullptr) std::snprintf(record.name, sizeof record.name, "%s", overrides.name);
}

void edited_record_bytes(const FormatEntry& source, const FormatEntry& target, const char* input_path,
                         const KeptHeader& kept, const HeaderOverrides& overrides, ImageRecord& record,
                         RecordBytes& out) {
  // Completing comes first, because it overwrites the name, attribute and addresses of some
  // formats and would undo the user's edits if it ran after them.
  complete_record(source, input_path, overrides, record);
  apply_overrides(overrides, record);
  record_to_bytes(target, record, overrides.name == nullptr ? &kept : nullptr, out);
}

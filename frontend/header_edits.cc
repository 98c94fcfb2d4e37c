// Header values from the command line.
#include "frontend/header_edits.h"

#include <cstdio>
#include <cstring>

#include "formats/hex_digits.h"
#include "frontend/messages.h"
#include "frontend/name_text.h"
#include "frontend/named_input.h"
#include "frontend/output_name.h"

// Turns header values typed by a user into the bytes of an output record. Values are first checked
// and gathered in HeaderOverrides, where a flag or a non-null name marks each one given. Later
// edited_record_bytes fills in what the source format lacks, moves the name into the target's
// code, lays the overrides on top and has the bytes made. The name is kept as a pointer to the
// caller's text, which must outlive the overrides.
bool take_header_value(HeaderValue value, const char* text, HeaderOverrides& overrides, char* message,
                       std::size_t capacity) {
  switch (value) {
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
  // Only a refused number gets here, since a name returns at once; the flag and the old value are
  // still untouched.
  const char* option = value == HeaderValue::attr ? "--attr" : value == HeaderValue::load ? "--load" : "--exec";
  std::snprintf(message, capacity, kBadValue, option, text, header_value_problem(value, text));
  return false;
}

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
  // One notation at most is stripped: 0x12h loses its 0x, then fails on the h.
  if (text[0] == '$') {
    ++text, --length;
  } else if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    text += 2, length -= 2;
  } else if (length > 1 && (text[length - 1] == 'h' || text[length - 1] == 'H')) {
    --length;
  }
  // Refuses empty text, and a bare $ or 0x.
  if (length == 0) return false;
  long long number = 0;
  for (const char* end = text + length; text != end; ++text) {
    const int digit = hex_digit_value(*text);
    if (digit < 0) return false;
    number = number * 16 + digit;
    // Checked at every digit, so that long input cannot overflow: with maximum FFFF, 10000 passes
    // 1000 (4096) and stops at 65536.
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
    // Without --load both addresses are 0; --exec can still replace the second in apply_overrides.
    record.DTADR = record.EXADR = overrides.load;
  }
}

// The flags tell a typed 0 from no value, so --load 0 does replace the address.
void apply_overrides(const HeaderOverrides& overrides, NameCode code, ImageRecord& record) {
  if (overrides.has_load) record.DTADR = overrides.load;
  if (overrides.has_exec) record.EXADR = overrides.exec;
  if (overrides.has_attr) record.ATTR = overrides.attr;
  if (overrides.name != nullptr) name_from_text(overrides.name, code, record.name);
}

bool name_fits_code(const char* name, const FormatEntry& target, char* message, std::size_t capacity) {
  if (name == nullptr || target.name_width == 0) return true;
  char bytes[kNameCapacity];
  const std::size_t unknown = name_from_text(name, target.name_code, bytes);
  // Stopping at the terminating NUL means that every character was converted.
  if (name[unknown] == '\0') return true;
  // The whole character the code lacks, however many bytes of UTF-8.
  std::size_t length = 1;
  while ((static_cast<unsigned char>(name[unknown + length]) & 0xC0) == 0x80) ++length;
  std::snprintf(message, capacity, kNameNotInCode, static_cast<int>(length), name + unknown, target.article);
  return false;
}

void edited_record_bytes(const FormatEntry& source, const FormatEntry& target, const char* input_path,
                         const KeptHeader& kept, const HeaderOverrides& overrides, ImageRecord& record,
                         RecordBytes& out) {
  complete_record(source, input_path, overrides, record);
  // The name as read is in the source's code; the target's may differ
  // (Sharp's lower-case letters in mzt, ASCII's in p6).
  recode_name(record.name, source.name_code, target.name_code);
  // Must follow recode_name: a typed name is put straight into the target's code, and would
  // otherwise be converted a second time.
  apply_overrides(overrides, target.name_code, record);
  // With a new name the kept header is withheld, so its old bytes cannot be reused.
  record_to_bytes(target, record, overrides.name == nullptr ? &kept : nullptr, out);
}

// The one table of file formats: every fact a caller needs about a format,
// from the markers of the six command names to how to recognise a file of
// it. Callers ask the table; none compares a format by its name. Adding a
// format is one module and one row.
#ifndef FORMATS_FORMAT_TABLE_H_
#define FORMATS_FORMAT_TABLE_H_

#include <cstddef>

#include "formats/image_record.h"
#include "formats/read_result.h"
#include "formats/reader_state.h"
#include "platform/byte_source.h"

// A reader fills the record from its input; it leaves SIZE at 0 when the
// input is not of its format, and says why in the result. It prints nothing.
using ReadFunction = ReadResult (*)(ByteSource& input, ImageRecord& record);

// A header writer puts the format's header, and nothing else, at `out` (room
// for kLargestHeader bytes) from a record whose values are already reduced to
// 8 and 16 bits. Returns the header's length.
using WriteHeaderFunction = std::size_t (*)(const ImageRecord& record, unsigned char* out);

// A text format writes the whole record itself at `out` (room for
// kLongestEncoding bytes); returns the length.
using EncodeFunction = std::size_t (*)(const ImageRecord& record, unsigned char* out);

// Looks at the bytes at hand, passing over nothing, and tells whether they
// start a file of the format: `accepted`, or the reason they do not.
using RecogniseFunction = ReadResult (*)(ByteSource& input);

// A reader that keeps what it learnt between records (a recording's format
// and where its decoder is) in `state`, which starts empty for each input.
using ReadNextFunction = ReadResult (*)(ByteSource& input, ImageRecord& record, ReaderState& state);

// True when another record starts where the input now is.
using FollowsFunction = bool (*)(ByteSource& input, ReaderState& state);

// How the characters of a format's name are coded.
enum class NameCode : unsigned char {
  ascii,  // ASCII (p6, a PC-6001 format); also the name a format without a
          // field takes from its file name
  sharp,  // the Sharp MZ code, its lower-case letters at 92-BD (mzt)
};

struct FormatEntry {
  const char* name;                  // "obj", as people write it on the command line
  const char* article;               // "an obj": the name in a sentence
  const char* extension;             // appended to the base path for the output
  const char* source_marker;         // "objze": the command reads this format; null: no command does
  const char* target_marker;         // "zeobj": the command writes this format
  std::size_t header_size;           // a header of this many bytes, always; 0: it varies, or there is none
  std::size_t name_width;            // width of the name field; 0: the format carries no name
  std::size_t name_at;               // where the name field is in the header
  bool carries_values;               // the header holds the attribute and both addresses
  bool several_records;              // a file may hold records back to back (a tape image)
  ReadFunction read;                 // null: records are read with read_next
  WriteHeaderFunction write_header;  // null: not written as header and data (the sound)
  RecogniseFunction recognise;       // null: nothing to recognise it by
  ReadNextFunction read_next;        // null: records are read with read
  FollowsFunction follows;           // null: one record per file
  // The name of the format whose header and data the records are carried in
  // (the sound's programs are mzt records); null: the format's own. Asked
  // through carrier_of().
  const char* carried_in;
  const char* title;  // "tape sound (wav)": the format as a menu names it
  // A listing, read in the BASIC dialect of the machine the caller names.
  bool needs_dialect;
  EncodeFunction encode;   // null: written as header and data
  NameCode name_code;      // how the name's characters are coded
  unsigned pulse_unit_us;  // the sound as a pulse file of this unit; 0: as a WAV (or no sound)
  // Recognised only in a file whose name ends in the extension: its bytes
  // alone could be another row's (the pulse files' units).
  bool named_by_extension;
};

// The format a record of `format` is carried in, when not its own (the
// sound: mzt); null otherwise.
const FormatEntry* carrier_of(const FormatEntry& format);

// The format whose bytes a record of `format` is written as: its carrier,
// or itself.
inline const FormatEntry& written_as(const FormatEntry& format) {
  const FormatEntry* carrier = carrier_of(format);
  return carrier != nullptr ? *carrier : format;
}

// True when records can be written in `format`: it has a header writer, or
// is carried in a format that has (the sound); a listing to tokenise is not.
inline bool can_write(const FormatEntry& format) {
  return format.write_header != nullptr || format.encode != nullptr || carrier_of(format) != nullptr;
}

// Returns the format called `name` ("obj", "p6", "mzt", or "bin" for a raw
// binary, which no command name selects), or nullptr for any other name.
const FormatEntry* find_format_by_name(const char* name);

// Every row, in table order: `count` of them.
const FormatEntry* all_formats(std::size_t& count);

// The format's name ("obj").
inline const char* format_name(const FormatEntry& format) { return format.name; }

// Returns the first row, in table order (obj, p6, mzt), whose source marker
// occurs anywhere in `program`, or nullptr when none does.
const FormatEntry* find_source_format(const char* program);

// Returns the first row, in table order, whose target marker occurs anywhere
// in `program`, or nullptr when none does.
const FormatEntry* find_target_format(const char* program);

// Returns the format the bytes at hand look like, in table order, or nullptr
// when none recognises them, with `why` basic_tape, rf64_recording,
// rifx_recording, compressed_sound or header_seen where a format saw what
// they are (the start of a BASIC tape, a WAV file of a kind not read, a
// header short of a sign), else implausible; that format in `seen_by`,
// where given. Passes over nothing, so it works on a pipe. A raw binary is
// never recognised: it has nothing to tell it by; a row named by its
// extension only in a `file_name` (where given) that ends in it. `kind` is
// the format's `length` for that status (the kind of compressed sound, say).
const FormatEntry* recognise_format(ByteSource& input, ReadStatus& why, std::size_t& kind,
                                    const FormatEntry** seen_by = nullptr, const char* file_name = nullptr);

// True when `file_name` ends in the format's extension, in either case.
bool named_as(const FormatEntry& format, const char* file_name);

// True when another record of `format` starts where `input` now is: only in
// formats that hold several records, and only where the input holds one.
bool record_follows(const FormatEntry& format, ByteSource& input, ReaderState& state);

#endif  // FORMATS_FORMAT_TABLE_H_

// The one step that turns a record into the bytes of an output: the
// format's header, then the SIZE bytes of the data block (a block the input
// held only in part was zero-filled when it was read).
#ifndef FORMATS_RECORD_BYTES_H_
#define FORMATS_RECORD_BYTES_H_

#include <cstddef>

#include "formats/format_table.h"
#include "formats/image_record.h"

// A header as the input held it, for a record written back to its own
// format: the bytes read, and the bytes its header writer gives for the
// values as they were read.
struct KeptHeader {
  const FormatEntry* format = nullptr;  // null: nothing kept
  std::size_t length = 0;
  unsigned char as_read[kLargestHeader] = {};
  unsigned char as_written[kLargestHeader] = {};
};

struct RecordBytes {
  unsigned char header[kLargestHeader];
  std::size_t header_length;
  const unsigned char* data;  // record.data, or the encoding
  std::size_t size;           // record.SIZE, or the encoding's length
  // Where a text format's encoding is made: the caller's, of
  // kLongestEncoding bytes; null when it writes none.
  unsigned char* encoding;  // no initialiser: a static RecordBytes stays constant-initialised
};

// Keeps the header of a record just read from `format` (fixed-size headers
// only), so that it can be written back byte for byte. Call before the
// input is passed over, with the record's values as read and reduced.
void keep_header(const FormatEntry& format, const unsigned char* header_as_read, const ImageRecord& record,
                 KeptHeader& kept);

// Makes the bytes of `record` in `target`. With a header `kept` from the
// same format, the header keeps the input's own bytes (name padding,
// reserved bytes and all) wherever the values did not change: a p6 or mzt
// record written to its own format is its input, but for what was edited.
void record_to_bytes(const FormatEntry& target, const ImageRecord& record, const KeptHeader* kept, RecordBytes& out);

#endif  // FORMATS_RECORD_BYTES_H_

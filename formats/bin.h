// bin: a raw binary, as an assembler writes it: the data block alone, with
// no header. The attribute and the addresses come from elsewhere.
#ifndef FORMATS_BIN_H_
#define FORMATS_BIN_H_

#include <cstddef>

#include "formats/image_record.h"
#include "formats/read_result.h"
#include "platform/byte_source.h"

// Reads the whole input as the data block, at most 65,536 bytes (one more
// than a header can declare, so that too long a block shows). Sets SIZE and
// data only: ATTR, DTADR, EXADR and name are left for the caller.
ReadResult bin_read(ByteSource& input, ImageRecord& record);

// Writes no header at all.
std::size_t bin_write_header(const ImageRecord& record, unsigned char* out);

#endif  // FORMATS_BIN_H_

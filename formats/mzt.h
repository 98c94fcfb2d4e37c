// mzt: a 128-byte binary header (attribute, 17-byte name, length, data
// address, execution address, 104 reserved bytes), then the data block.
#ifndef FORMATS_MZT_H_
#define FORMATS_MZT_H_

#include <cstddef>

#include "formats/image_record.h"
#include "formats/read_result.h"
#include "platform/byte_source.h"

constexpr std::size_t kMztHeaderSize = 128;
constexpr std::size_t kMztNameWidth = 17;
constexpr std::size_t kMztNameAt = 1;

// Reads an mzt file, name included. The format has no marker: any file of at
// least 128 bytes is accepted. The name is the first run of characters in the
// field that holds no whitespace or NUL, leading whitespace passed over.
// Leaves SIZE at 0 when fewer than 128 bytes arrive.
ReadResult mzt_read(ByteSource& input, ImageRecord& record);

// Accepts the bytes at hand when they look like an mzt header: at least 128
// of them, a known attribute (01 to 05, 42h, 47h), a size that is not 0, a
// name field that reads as one, and a blank comment or an input that ends
// where the data block does. header_seen where only the last sign is missing
// (a comment that is not blank, with a block cut short, bytes after it, or
// a pipe). The format has no marker: any bytes could pass for one. Passes
// over nothing.
ReadResult mzt_recognise(ByteSource& input);

// Writes the 128-byte header from the record; the reserved bytes are zero.
std::size_t mzt_write_header(const ImageRecord& record, unsigned char* out);

#endif  // FORMATS_MZT_H_

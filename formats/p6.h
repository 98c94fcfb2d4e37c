// p6: a 16-byte binary header (three 0xD3 marker bytes, attribute, length,
// data address, execution address, six-byte name), then the data block.
#ifndef FORMATS_P6_H_
#define FORMATS_P6_H_

#include <cstddef>

#include "formats/image_record.h"
#include "formats/read_result.h"
#include "platform/byte_source.h"

constexpr std::size_t kP6HeaderSize = 16;
constexpr std::size_t kP6NameWidth = 6;
constexpr std::size_t kP6NameAt = 10;
constexpr unsigned char kP6Marker = 0xD3;  // bytes 0, 1 and 2
constexpr std::size_t kP6MarkerLength = 3;

// Accepts the bytes at hand when they start a p6 header: at least 16 of
// them, the first three 0xD3. Reads ahead as needed and passes over nothing.
ReadResult p6_header_found(ByteSource& input);

// Accepts the bytes at hand when they look like a p6 file: a p6 header that
// declares a data block, and not the ten 0xD3 bytes with which a PC-6001
// BASIC tape starts (basic_tape). Passes over nothing.
ReadResult p6_recognise(ByteSource& input);

// Reads a p6 file, name included. Leaves SIZE at 0 when fewer than 16 bytes
// arrive or a marker byte is not 0xD3. The name is the field up to its first
// NUL; trailing spaces stay part of it.
ReadResult p6_read(ByteSource& input, ImageRecord& record);

// Writes the 16-byte header from the record.
std::size_t p6_write_header(const ImageRecord& record, unsigned char* out);

#endif  // FORMATS_P6_H_

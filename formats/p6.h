// p6: a 16-byte binary header (three 0xD3 marker bytes, attribute, length,
// data address, execution address, six-byte name), then the data block.
#ifndef FORMATS_P6_H_
#define FORMATS_P6_H_

#include <cstddef>
#include <cstdio>

#include "driver/image_record.h"

constexpr std::size_t kP6HeaderSize = 16;
constexpr std::size_t kP6NameWidth = 6;

// Reads a p6 file, name included. Leaves SIZE at 0 when fewer than 16 bytes
// arrive or a marker byte is not 0xD3. The name is the field up to its first
// NUL; trailing spaces stay part of it.
void p6_read(std::FILE* file, ImageRecord& record);

// Writes the 16-byte header from the record.
void p6_write_header(std::FILE* file, const ImageRecord& record);

#endif  // FORMATS_P6_H_

// obj: a one-line text header "_SOS AA DDDD EEEE\n" (attribute, data address,
// execution address in hexadecimal), then the raw data block to end of file.
#ifndef FORMATS_OBJ_H_
#define FORMATS_OBJ_H_

#include <cstddef>

#include "formats/image_record.h"
#include "formats/read_result.h"
#include "platform/byte_source.h"

constexpr std::size_t kObjHeaderSize = 18;

// Reads an obj file: "_SOS", then three hexadecimal numbers of 1-2, 1-4 and
// 1-4 digits, each after optional whitespace; then the header's line end
// (blanks, at most one carriage return, one line feed), then up to 65,536 data
// bytes. Leaves SIZE at 0 when the header does not match. Leaves name alone.
ReadResult obj_read(ByteSource& input, ImageRecord& record);

// Accepts the bytes at hand when they start with "_SOS". Passes over nothing.
ReadResult obj_recognise(ByteSource& input);

// Writes the 18-byte header line from ATTR, DTADR and EXADR.
std::size_t obj_write_header(const ImageRecord& record, unsigned char* out);

#endif  // FORMATS_OBJ_H_

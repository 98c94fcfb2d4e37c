// hex: Intel HEX, the text assemblers write: lines ":LLAAAATT<data>CC", a
// byte count, a 16-bit address, a record type, the data and a checksum that
// makes the line's bytes sum to 0. A program is its data records, a start
// address record for its execution address, and the end record.
#ifndef FORMATS_INTEL_HEX_H_
#define FORMATS_INTEL_HEX_H_

#include <cstddef>

#include "formats/image_record.h"
#include "formats/read_result.h"
#include "platform/byte_source.h"

// The longest text read.
constexpr std::size_t kLongestHexInput = 4 << 20;

// The data records, in any order, from the lowest address to the end of the
// highest; the bytes no record gives are zeros (`filled` counts them). The
// execution address comes from a start address record (type 03 or 05), or
// is the load address. A line that cannot be read is refused with its
// number (bad_hex, `listing.text_line`) and nothing is kept.
ReadResult hex_read(ByteSource& input, ImageRecord& record);

// The bytes at hand start a data record: ':' and hexadecimal digits.
ReadResult hex_recognise(ByteSource& input);

// Writes `record` as Intel HEX at `out` (room for kLongestEncoding bytes)
// and returns the length: data records of 32 bytes from the load address,
// a start address record (type 05) with the execution address, the end.
// Returns 0 for a block that runs past FFFF (the machine wraps to 0000;
// Intel HEX would take it beyond 64 KiB).
std::size_t hex_encode(const ImageRecord& record, unsigned char* out);

#endif  // FORMATS_INTEL_HEX_H_

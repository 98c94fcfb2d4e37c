// The one in-memory form of a machine-code file between reading and writing,
// and the two encodings the binary headers share.
#ifndef FORMATS_IMAGE_RECORD_H_
#define FORMATS_IMAGE_RECORD_H_

#include <cstddef>
#include <cstdint>

#include "platform/byte_source.h"

constexpr std::size_t kNameCapacity = 256;  // 255 characters and a NUL
constexpr std::size_t kDataCapacity = 65536;
// The longest header any format writes (mzt), for sizing output buffers.
constexpr std::size_t kLargestHeader = 128;
// The longest text a record is written as (Intel HEX: 65,535 bytes in
// lines of 32, 76 characters each, and the start and end lines).
constexpr std::size_t kLongestEncoding = 2048 * 76 + 64;

struct ImageRecord {
  // Wider than the file fields on purpose: readers store what they parse, and
  // the driver reduces ATTR to 8 bits and the rest to 16 bits after reading.
  std::int32_t ATTR;
  std::int32_t DTADR;
  std::int32_t EXADR;
  std::int32_t SIZE;  // 0 means "no valid file"; the readers' only signal
  char name[kNameCapacity];
  unsigned char data[kDataCapacity];
};

// Keeps the low 8 bits of ATTR and the low 16 bits of DTADR, EXADR and SIZE,
// the widths the file headers carry. A SIZE of 65,536 becomes 0.
void reduce_to_header_widths(ImageRecord& record);

// Stores the low 16 bits of `value` at `out`, low byte first.
void put_le16(unsigned char* out, std::int32_t value);

// Returns the 16-bit number stored low byte first at `in`.
std::int32_t get_le16(const unsigned char* in);

// Writes exactly `width` bytes at `out`: the first `width` characters of
// record.name, then spaces up to `width`. No terminator is written.
void write_name_field(unsigned char* out, const ImageRecord& record, std::size_t width);

// Reads `size` data bytes into record.data (at most kDataCapacity). Bytes the
// input does not have are set to zero, so a short file never passes on stale
// memory. Returns how many arrived; the declared size stands either way.
std::size_t read_data_block(ByteSource& input, ImageRecord& record, std::size_t size);

#endif  // FORMATS_IMAGE_RECORD_H_

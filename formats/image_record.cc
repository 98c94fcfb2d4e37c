// Encodings shared by the binary headers: 16-bit little-endian numbers and
// space-filled name fields.
#include "formats/image_record.h"

#include <cstring>

void reduce_to_header_widths(ImageRecord& record) {
  // A negative value comes out as its low bits, so an EXADR of -1 becomes 0xFFFF.
  record.ATTR &= 0xFF;
  record.DTADR &= 0xFFFF;
  record.EXADR &= 0xFFFF;
  record.SIZE &= 0xFFFF;
}

void put_le16(unsigned char* out, std::int32_t value) {
  out[0] = static_cast<unsigned char>(value & 0xFF);
  out[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

std::int32_t get_le16(const unsigned char* in) { return static_cast<std::int32_t>(in[0] | (in[1] << 8)); }

void write_name_field(unsigned char* out, const ImageRecord& record, std::size_t width) {
  const void* nul = std::memchr(record.name, '\0', width);
  // Without a NUL in the first `width` bytes the name is cut: ABCDEFGH at width 6 gives ABCDEF.
  // `width` must not exceed kNameCapacity, the size of the array searched.
  const std::size_t length = nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - record.name) : width;
  std::memcpy(out, record.name, length);
  std::memset(out + length, ' ', width - length);
}

std::size_t read_data_block(ByteSource& input, ImageRecord& record, std::size_t size) {
  if (size > kDataCapacity) size = kDataCapacity;
  const std::size_t got = source_read(input, record.data, size);
  // Relies on the limit above. With 2 of 5 bytes read, the last 3 are cleared and data beyond the
  // 5 stays as it was.
  std::memset(record.data + got, 0, size - got);
  return got;
}

// Encodings shared by the binary headers: 16-bit little-endian numbers and
// space-filled name fields.
#include "driver/image_record.h"

#include <cstring>

// Keeps only the low bits, without reporting a loss: a SIZE of 65,536 becomes 0.
void reduce_to_header_widths(ImageRecord& record) {
  record.ATTR &= 0xFF;
  record.DTADR &= 0xFFFF;
  record.EXADR &= 0xFFFF;
  record.SIZE &= 0xFFFF;
}

void put_le16(unsigned char* out, std::int32_t value) {
  out[0] = static_cast<unsigned char>(value & 0xFF);
  out[1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

std::int32_t get_le16(const unsigned char* in) {
  // The bytes are unsigned, so the result is 0 to 65,535, never negative: 34h, 12h gives 1234h.
  return static_cast<std::int32_t>(in[0] | (in[1] << 8));
}

void write_name_field(std::FILE* file, const ImageRecord& record, std::size_t width) {
  // The search stops at `width`, so a name that fills the field needs no NUL.
  const void* nul = std::memchr(record.name, '\0', width);
  const std::size_t length =
      nul ? static_cast<std::size_t>(static_cast<const char*>(nul) - record.name) : width;
  std::fwrite(record.name, 1, length, file);
  static const char kSpaces[] = "                                ";
  for (std::size_t left = width - length; left > 0;) {
    const std::size_t chunk = left < sizeof kSpaces - 1 ? left : sizeof kSpaces - 1;
    std::fwrite(kSpaces, 1, chunk, file);
    left -= chunk;
  }
}

void read_data_block(std::FILE* file, ImageRecord& record, std::size_t size) {
  if (size > kDataCapacity) size = kDataCapacity;
  const std::size_t got = std::fread(record.data, 1, size, file);
  // After a short read the rest of the requested block is zeroed; bytes beyond `size` keep their
  // old contents.
  std::memset(record.data + got, 0, size - got);
}

// bin format: the data block alone.
#include "formats/bin.h"

ReadResult bin_read(ByteSource& input, ImageRecord& record) {
  const std::size_t size = source_read(input, record.data, kDataCapacity);
  // A full block gives 65,536, which reduction to 16 bits would turn into 0.
  record.SIZE = static_cast<std::int32_t>(size);
  return {ReadStatus::accepted, size};
}

std::size_t bin_write_header(const ImageRecord&, unsigned char*) { return 0; }

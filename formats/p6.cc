// p6 format: 16-byte header, numbers low byte first.
#include "formats/p6.h"

#include <cstring>

namespace {

constexpr unsigned char kMarker = 0xD3;
constexpr std::size_t kMarkerLength = 3;
constexpr std::size_t kAttrAt = 3, kSizeAt = 4, kDtadrAt = 6, kExadrAt = 8, kNameAt = 10;

}  // namespace

void p6_read(std::FILE* file, ImageRecord& record) {
  record.SIZE = 0;
  unsigned char header[kP6HeaderSize];
  if (std::fread(header, 1, sizeof header, file) != sizeof header) return;
  for (std::size_t i = 0; i < kMarkerLength; ++i) {
    if (header[i] != kMarker) return;
  }

  record.ATTR = header[kAttrAt];
  const std::int32_t size = get_le16(header + kSizeAt);
  record.DTADR = get_le16(header + kDtadrAt);
  record.EXADR = get_le16(header + kExadrAt);

  const char* field = reinterpret_cast<const char*>(header + kNameAt);
  std::size_t length = 0;
  while (length < kP6NameWidth && field[length] != '\0') ++length;
  std::memcpy(record.name, field, length);
  record.name[length] = '\0';

  read_data_block(file, record, static_cast<std::size_t>(size));
  record.SIZE = size;
}

void p6_write_header(std::FILE* file, const ImageRecord& record) {
  unsigned char header[kNameAt];
  std::memset(header, kMarker, kMarkerLength);
  header[kAttrAt] = static_cast<unsigned char>(record.ATTR);
  put_le16(header + kSizeAt, record.SIZE);
  put_le16(header + kDtadrAt, record.DTADR);
  put_le16(header + kExadrAt, record.EXADR);
  std::fwrite(header, 1, sizeof header, file);
  write_name_field(file, record, kP6NameWidth);
}

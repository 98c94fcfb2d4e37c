// mzt format: 128-byte header, numbers low byte first.
#include "formats/mzt.h"

#include <cstring>

#include "driver/format_table.h"

namespace {

constexpr std::size_t kNameAt = 1, kSizeAt = 18, kDtadrAt = 20, kExadrAt = 22;
static_assert(kMztHeaderSize <= kLargestHeader, "output buffer must hold the mzt header");

// Names in real files end in carriage returns (often repeated to the end of
// the field), spaces or NULs; any of them ends the name.
bool ends_name(unsigned char c) { return c == '\0' || c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

void mzt_read(std::FILE* file, ImageRecord& record) {
  record.SIZE = 0;
  unsigned char header[kMztHeaderSize];
  if (std::fread(header, 1, sizeof header, file) != sizeof header) return;

  record.ATTR = header[0];
  const unsigned char* field = header + kNameAt;
  std::size_t start = 0;
  while (start < kMztNameWidth && field[start] != '\0' && ends_name(field[start])) ++start;
  std::size_t end = start;
  while (end < kMztNameWidth && !ends_name(field[end])) ++end;
  std::memcpy(record.name, field + start, end - start);
  record.name[end - start] = '\0';

  const std::int32_t size = get_le16(header + kSizeAt);
  record.DTADR = get_le16(header + kDtadrAt);
  record.EXADR = get_le16(header + kExadrAt);
  read_data_block(file, record, static_cast<std::size_t>(size));
  record.SIZE = size;
}

void mzt_write_header(std::FILE* file, const ImageRecord& record) {
  std::fputc(static_cast<unsigned char>(record.ATTR), file);
  write_name_field(file, record, kMztNameWidth);
  // The three numbers, then the reserved area, which stays zero.
  unsigned char tail[kMztHeaderSize - kSizeAt] = {};
  put_le16(tail + (kSizeAt - kSizeAt), record.SIZE);
  put_le16(tail + (kDtadrAt - kSizeAt), record.DTADR);
  put_le16(tail + (kExadrAt - kSizeAt), record.EXADR);
  std::fwrite(tail, 1, sizeof tail, file);
}

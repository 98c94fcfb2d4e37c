// mzt format: 128-byte header, numbers low byte first.
#include "formats/mzt.h"

#include <cstring>

namespace {

constexpr std::size_t kNameAt = kMztNameAt, kSizeAt = 18, kDtadrAt = 20, kExadrAt = 22, kReservedAt = 24;
static_assert(kMztHeaderSize <= kLargestHeader, "output buffer must hold the mzt header");

// Names in real files end in carriage returns (often repeated to the end of
// the field), spaces or NULs; any of them ends the name.
bool ends_name(unsigned char c) { return c == '\0' || c == ' ' || (c >= '\t' && c <= '\r'); }

}  // namespace

ReadResult mzt_recognise(ByteSource& input) {
  const std::size_t have = source_ensure(input, kMztHeaderSize);
  if (have < kMztHeaderSize) return {ReadStatus::too_short, have};
  const unsigned char* header = input.next;
  const bool file_mode = header[0] >= 0x01 && header[0] <= 0x05;  // machine code, BASIC, data, ...
  const bool has_data = get_le16(header + kSizeAt) != 0;
  return {file_mode && has_data ? ReadStatus::accepted : ReadStatus::implausible, have};
}

ReadResult mzt_read(ByteSource& input, ImageRecord& record) {
  record.SIZE = 0;
  const std::size_t have = source_ensure(input, kMztHeaderSize);
  if (have < kMztHeaderSize) return {ReadStatus::too_short, have};
  const unsigned char* header = input.next;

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
  source_advance(input, kMztHeaderSize);
  const std::size_t present = read_data_block(input, record, static_cast<std::size_t>(size));
  record.SIZE = size;
  return {ReadStatus::accepted, present};
}

std::size_t mzt_write_header(const ImageRecord& record, unsigned char* out) {
  out[0] = static_cast<unsigned char>(record.ATTR);
  write_name_field(out + kNameAt, record, kMztNameWidth);
  put_le16(out + kSizeAt, record.SIZE);
  put_le16(out + kDtadrAt, record.DTADR);
  put_le16(out + kExadrAt, record.EXADR);
  std::memset(out + kReservedAt, 0, kMztHeaderSize - kReservedAt);  // reserved: always zero
  return kMztHeaderSize;
}

// p6 format: 16-byte header, numbers low byte first.
#include "formats/p6.h"

#include <cstring>

namespace {

// Each number takes two bytes, so the fields follow without holes: size at 4-5, data address at
// 6-7, execution address at 8-9, name at 10-15.
constexpr std::size_t kAttrAt = 3, kSizeAt = 4, kDtadrAt = 6, kExadrAt = 8, kNameAt = kP6NameAt;
static_assert(kP6HeaderSize <= kLargestHeader, "output buffer must hold the p6 header");

}  // namespace

ReadResult p6_header_found(ByteSource& input) {
  const std::size_t have = source_ensure(input, kP6HeaderSize);
  // p6_recognise and p6_read index into all 16 bytes once this function accepts, so short input
  // has to be turned away here.
  if (have < kP6HeaderSize) return {ReadStatus::too_short, have};
  for (std::size_t i = 0; i < kP6MarkerLength; ++i) {
    if (input.next[i] != kP6Marker) return {ReadStatus::wrong_marker, have};
  }
  return {ReadStatus::accepted, have};
}

ReadResult p6_recognise(ByteSource& input) {
  const ReadResult found = p6_header_found(input);
  if (found.status != ReadStatus::accepted) return found;
  constexpr std::size_t kBasicMarker = 10;
  std::size_t run = 0;
  while (run < kBasicMarker && input.next[run] == kP6Marker) ++run;
  // Tested before the size: ten marker bytes would put 0xD3D3 in the size field and pass as a
  // declared data block. p6_read makes no such test.
  if (run == kBasicMarker) return {ReadStatus::basic_tape, found.length};
  return {get_le16(input.next + kSizeAt) != 0 ? ReadStatus::accepted : ReadStatus::implausible, found.length};
}

ReadResult p6_read(ByteSource& input, ImageRecord& record) {
  record.SIZE = 0;
  const ReadResult header_found = p6_header_found(input);
  if (header_found.status != ReadStatus::accepted) return header_found;
  const unsigned char* header = input.next;

  record.ATTR = header[kAttrAt];
  const std::int32_t size = get_le16(header + kSizeAt);
  record.DTADR = get_le16(header + kDtadrAt);
  record.EXADR = get_le16(header + kExadrAt);

  const char* field = reinterpret_cast<const char*>(header + kNameAt);
  std::size_t length = 0;
  while (length < kP6NameWidth && field[length] != '\0') ++length;
  std::memcpy(record.name, field, length);
  // A name that fills all six bytes has no NUL of its own; the loop then stops at the width and
  // the terminator goes to name[6].
  record.name[length] = '\0';

  // `header` points into the input's buffer, so every field is taken out before the input moves
  // on.
  source_advance(input, kP6HeaderSize);
  const std::size_t present = read_data_block(input, record, static_cast<std::size_t>(size));
  // The declared size stands when the input ends early: with 5 declared and 2 present, SIZE is 5
  // and the result's length is 2.
  record.SIZE = size;
  return {ReadStatus::accepted, present};
}

std::size_t p6_write_header(const ImageRecord& record, unsigned char* out) {
  std::memset(out, kP6Marker, kP6MarkerLength);
  out[kAttrAt] = static_cast<unsigned char>(record.ATTR);
  // The field has two bytes, so SIZE must be at most 65,535 here.
  put_le16(out + kSizeAt, record.SIZE);
  put_le16(out + kDtadrAt, record.DTADR);
  put_le16(out + kExadrAt, record.EXADR);
  write_name_field(out + kNameAt, record, kP6NameWidth);
  return kP6HeaderSize;
}

// mzt format: 128-byte header, numbers low byte first.
#include "formats/mzt.h"

#include <cstring>

namespace {

constexpr std::size_t kNameAt = kMztNameAt, kSizeAt = 18, kDtadrAt = 20, kExadrAt = 22, kReservedAt = 24;
static_assert(kMztHeaderSize <= kLargestHeader, "output buffer must hold the mzt header");

// Names in real files end in carriage returns (often repeated to the end of
// the field), spaces or NULs; any of them ends the name.
bool ends_name(unsigned char c) { return c == '\0' || c == ' ' || (c >= '\t' && c <= '\r'); }

// A name field as the machines write one: up to 16 characters (any byte
// from 20 up, the machine's own included), then the carriage return that
// ends it (or a NUL, as one tool pads), within the field; or characters
// padded with spaces to its end, as this program writes them. A control
// code inside it, or no end, is no name: the bytes are something else (a
// raw Z80 program that starts with LD BC,nn, say). A field of zeros from its
// first byte is no name either; an empty one starts with its carriage return.
bool reads_as_name(const unsigned char* field) {
  if (field[0] == '\0') return false;
  for (std::size_t i = 0; i < kMztNameWidth; ++i) {
    if (field[i] == '\r' || field[i] == '\0') return true;
    if (field[i] < 0x20) return false;
  }
  return field[kMztNameWidth - 1] == ' ';
}

// The input holds roughly the declared block, where what is left of it is
// known (a file, or bytes in memory): at least half of it, or all but at
// most 512 bytes. A short block still reads as one; a size far beyond the
// file's (two random bytes, mostly) does not.
bool holds_roughly(const ByteSource& input, std::size_t size) {
  std::uint64_t left = 0;
  if (input.regular) {
    left = input.file_size > input.taken ? input.file_size - input.taken : 0;
  } else if (input.at_end) {
    left = static_cast<std::uint64_t>(input.end - input.next);
  } else {
    return true;  // a pipe: not known
  }
  const std::uint64_t present = left > kMztHeaderSize ? left - kMztHeaderSize : 0;
  return size <= present + (present > 512 ? present : 512);
}

}  // namespace

ReadResult mzt_recognise(ByteSource& input) {
  const std::size_t have = source_ensure(input, kMztHeaderSize);
  if (have < kMztHeaderSize) return {ReadStatus::too_short, have};
  const unsigned char* header = input.next;
  const bool file_mode = header[0] >= 0x01 && header[0] <= 0x05;  // machine code, BASIC, data, ...
  const std::size_t size = static_cast<std::size_t>(get_le16(header + kSizeAt));
  const bool plausible = file_mode && size != 0 && reads_as_name(header + kNameAt) && holds_roughly(input, size);
  return {plausible ? ReadStatus::accepted : ReadStatus::implausible, have};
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

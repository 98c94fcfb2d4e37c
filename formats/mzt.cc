// mzt format: 128-byte header, numbers low byte first.
#include "formats/mzt.h"

#include <cstring>

namespace {

constexpr std::size_t kNameAt = kMztNameAt, kSizeAt = 18, kDtadrAt = 20, kExadrAt = 22, kReservedAt = 24;
static_assert(kMztHeaderSize <= kLargestHeader, "output buffer must hold the mzt header");

// Names in real files end in carriage returns (often repeated to the end of
// the field), spaces or NULs; any of them ends the name.
bool ends_name(unsigned char c) { return c == '\0' || c == ' ' || (c >= '\t' && c <= '\r'); }

// The attributes the machines write: their file modes (01 machine code,
// 02 BASIC, 03 data, ...), and 42h and 47h, which a language system for the
// MZ-80 gives its programs.
bool known_attribute(unsigned char attribute) {
  return (attribute >= 0x01 && attribute <= 0x05) || attribute == 0x42 || attribute == 0x47;
}

// A name field as the machines write one: characters (any byte from 20h up,
// the machine's own included) up to the carriage return that ends the name
// (or a NUL, as one tool pads), whatever follows it; or characters filling
// all 17 bytes. A control code stands only alone between two characters, as
// real tapes have them ("H", 05, "U", 05, "BASIC"). A field of zeros is no
// name; an empty one starts with its carriage return.
bool reads_as_name(const unsigned char* field) {
  std::size_t length = 0;
  while (length < kMztNameWidth && field[length] != '\r' && field[length] != '\0') ++length;
  if (length == 0) return field[0] == '\r';
  for (std::size_t i = 0; i < length; ++i) {
    if (field[i] >= 0x20) continue;
    const bool between_characters = i > 0 && i + 1 < length && field[i - 1] >= 0x20 && field[i + 1] >= 0x20;
    if (!between_characters) return false;
  }
  return true;
}

// A name as people type one, on the machine or for a file: characters of
// ASCII (20h to 7Eh) up to its end. Asked before a start short of a sign is
// said to be a header: random bytes mostly have others.
bool typed_name(const unsigned char* field) {
  for (std::size_t i = 0; i < kMztNameWidth && field[i] != '\r' && field[i] != '\0'; ++i) {
    if (field[i] > 0x7E) return false;
  }
  return true;
}

// The comment (bytes 24 to 127) as the machines and the tools leave it:
// zeros, at least half of it. Random bytes hardly ever have 52 zeros there.
bool blank_comment(const unsigned char* header) {
  std::size_t zeros = 0;
  for (std::size_t i = kReservedAt; i < kMztHeaderSize; ++i) zeros += header[i] == 0;
  return zeros * 2 >= kMztHeaderSize - kReservedAt;
}

// The data bytes after the header that the input holds, where it can tell
// (a file, or bytes in memory); false for a pipe not yet at its end.
bool data_present(const ByteSource& input, std::uint64_t& present) {
  std::uint64_t left = 0;
  if (input.regular) {
    left = input.file_size > input.taken ? input.file_size - input.taken : 0;
  } else if (input.at_end) {
    left = static_cast<std::uint64_t>(input.end - input.next);
  } else {
    return false;
  }
  present = left > kMztHeaderSize ? left - kMztHeaderSize : 0;
  return true;
}

}  // namespace

// The format has no marker, so a header is taken for one on several signs
// together: a known attribute, a size, a name field that reads as one, and
// one more, a blank comment or an input that ends where the data block
// does. Random bytes after a file mode (a raw Z80 program's LD BC,nn) all
// but never show them all: a size that matches the file is 1 in 65,536.
ReadResult mzt_recognise(ByteSource& input) {
  const std::size_t have = source_ensure(input, kMztHeaderSize);
  if (have < kMztHeaderSize) return {ReadStatus::too_short, have};
  const unsigned char* header = input.next;
  const std::size_t size = static_cast<std::size_t>(get_le16(header + kSizeAt));
  if (!known_attribute(header[0]) || size == 0 || !reads_as_name(header + kNameAt)) {
    return {ReadStatus::implausible, have};
  }
  std::uint64_t present = 0;
  const bool known = data_present(input, present);
  if (blank_comment(header) || (known && present == size)) return {ReadStatus::accepted, have};
  // A block cut short, bytes after it, or a pipe: what was seen, for the
  // refusal, where the name is one people would type.
  if (!typed_name(header + kNameAt)) return {ReadStatus::implausible, have};
  const std::size_t of_block = known ? static_cast<std::size_t>(present < size ? present : size) : kPresentUnknown;
  return {ReadStatus::header_seen, header_seen_length(size, of_block)};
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

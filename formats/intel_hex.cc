// Reading keeps a bit per address, so that two records giving the same byte
// are found whatever their order.
#include "formats/intel_hex.h"

#include <cstdlib>
#include <cstring>

namespace {

enum : unsigned char { kData = 0, kEnd = 1, kSegment = 2, kStartSegment = 3, kLinear = 4, kStartLinear = 5 };

int digit(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// State carried from line to line. `low` starts above the last address and `high` at 0, so high >
// low holds only once a data record with bytes has arrived. An `execution` of -1 means no start
// record, since 0 is a valid address.
struct Parse {
  unsigned char* memory;  // 64 KiB
  unsigned char* given;   // a bit per address
  unsigned low = 0x10000, high = 0;
  long execution = -1;
  bool ended = false;
};

void refuse(ReadResult& result, HexProblem problem, std::size_t line) {
  result.status = ReadStatus::bad_hex;
  result.listing.problem = static_cast<unsigned char>(problem);
  result.listing.text_line = line;
}

// One line's bytes, after its ':'; false with the problem set.
bool read_line(const unsigned char* text, std::size_t length, std::size_t number, Parse& parse, ReadResult& result) {
  // Room for the longest line: 255 data bytes plus count, two address bytes, type and checksum.
  unsigned char bytes[260];
  if (length % 2 != 0) {
    refuse(result, HexProblem::odd_digits, number);
    return false;
  }
  // Ten digits are the five bytes of a line without data. The upper limit must be tested before
  // the loop, which stores into `bytes` unchecked.
  if (length < 10 || length / 2 > sizeof bytes) {
    refuse(result, HexProblem::wrong_length, number);
    return false;
  }
  unsigned sum = 0;
  for (std::size_t i = 0; i < length / 2; ++i) {
    const int high = digit(text[2 * i]), low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) {
      refuse(result, HexProblem::not_hex, number);
      return false;
    }
    bytes[i] = static_cast<unsigned char>(high * 16 + low);
    sum += bytes[i];
  }
  const std::size_t count = bytes[0];
  if (count + 5 != length / 2) {
    refuse(result, HexProblem::wrong_length, number);
    return false;
  }
  if ((sum & 0xFF) != 0) {
    refuse(result, HexProblem::bad_checksum, number);
    return false;
  }
  const unsigned address = static_cast<unsigned>(bytes[1] << 8 | bytes[2]);
  const unsigned char* data = bytes + 4;
  switch (bytes[3]) {
    case kData:
      // A block may end exactly at the top: 16 bytes at 0xFFF0 pass, 17 do not.
      if (address + count > 0x10000) {
        refuse(result, HexProblem::beyond_64k, number);
        return false;
      }
      for (std::size_t i = 0; i < count; ++i) {
        const unsigned at = address + static_cast<unsigned>(i);
        // Address 0x1203 is bit 3 of byte 0x240. A byte given twice is refused even if both values
        // agree.
        if ((parse.given[at >> 3] >> (at & 7) & 1) != 0) {
          refuse(result, HexProblem::overlap, number);
          return false;
        }
        parse.given[at >> 3] = static_cast<unsigned char>(parse.given[at >> 3] | 1 << (at & 7));
        parse.memory[at] = data[i];
      }
      // An empty data record must not stretch the range, or its address would add zeros to the
      // program.
      if (count > 0 && address < parse.low) parse.low = address;
      if (count > 0 && address + count > parse.high) parse.high = address + static_cast<unsigned>(count);
      return true;
    case kEnd: parse.ended = true; return true;
    case kSegment:
    case kLinear:
      // An upper address other than 0 puts the data beyond 64 KiB.
      if (count != 2 || data[0] != 0 || data[1] != 0) {
        refuse(result, HexProblem::beyond_64k, number);
        return false;
      }
      return true;
    case kStartSegment:
    case kStartLinear: {
      if (count != 4) {
        refuse(result, HexProblem::wrong_length, number);
        return false;
      }
      const unsigned long upper = static_cast<unsigned long>(data[0] << 8 | data[1]);
      const unsigned long lower = static_cast<unsigned long>(data[2] << 8 | data[3]);
      // Type 03 holds a segment and an offset: 0x0120 and 0x0034 give 0x1234. Type 05 holds one
      // 32-bit address. A later start record replaces an earlier one.
      const unsigned long start = bytes[3] == kStartSegment ? upper * 16 + lower : upper << 16 | lower;
      if (start > 0xFFFF) {
        refuse(result, HexProblem::beyond_64k, number);
        return false;
      }
      parse.execution = static_cast<long>(start);
      return true;
    }
    default: refuse(result, HexProblem::unknown_type, number); return false;
  }
}

// Goes line by line until the end record, the end of the text or the first refusal. Empty lines
// are counted too, so `number` matches what an editor shows.
void parse_text(const unsigned char* text, std::size_t length, Parse& parse, ReadResult& result) {
  std::size_t at = 0, number = 0;
  while (at < length && !parse.ended) {
    ++number;
    const void* newline = std::memchr(text + at, '\n', length - at);
    std::size_t end =
        newline != nullptr ? static_cast<std::size_t>(static_cast<const unsigned char*>(newline) - text) : length;
    const std::size_t next = newline != nullptr ? end + 1 : length;
    while (end > at && (text[end - 1] == '\r' || text[end - 1] == ' ' || text[end - 1] == '\t')) --end;
    const std::size_t start = at;
    // Moved on before the empty-line test, whose `continue` would otherwise repeat the same line
    // forever.
    at = next;
    if (end == start) continue;  // an empty line
    if (text[start] != ':') {
      refuse(result, HexProblem::no_colon, number);
      return;
    }
    if (!read_line(text + start + 1, end - start - 1, number, parse, result)) return;
  }
  if (!parse.ended) refuse(result, HexProblem::no_end, number);
}

// `value` must fit in a byte: the digits show its low 8 bits, but the sum takes it whole. `out` is
// moved two characters on.
void put_hex_byte(unsigned char*& out, unsigned value, unsigned& sum) {
  const char digits[] = "0123456789ABCDEF";
  *out++ = static_cast<unsigned char>(digits[value >> 4 & 15]);
  *out++ = static_cast<unsigned char>(digits[value & 15]);
  sum += value;
}

// One line: count, address, type, data, checksum.
void put_line(unsigned char*& out, unsigned address, unsigned type, const unsigned char* data, std::size_t count) {
  unsigned sum = 0;
  *out++ = ':';
  put_hex_byte(out, static_cast<unsigned>(count), sum);
  put_hex_byte(out, address >> 8 & 0xFF, sum);
  put_hex_byte(out, address & 0xFF, sum);
  put_hex_byte(out, type, sum);
  for (std::size_t i = 0; i < count; ++i) put_hex_byte(out, data[i], sum);
  // The outer mask turns 0x100 into 0 when the sum is already a multiple of 256. For the end line
  // the sum is 1 and the checksum FF.
  put_hex_byte(out, (0x100 - (sum & 0xFF)) & 0xFF, sum);
  *out++ = '\n';
}

}  // namespace

ReadResult hex_recognise(ByteSource& input) {
  // Nine characters are the colon and the digits of count, address and type. They are looked at
  // without advancing the input, and a shorter input is not indexed.
  const std::size_t have = source_ensure(input, 9);
  bool starts = have >= 9 && input.next[0] == ':';
  for (std::size_t i = 1; starts && i < 9; ++i) starts = digit(input.next[i]) >= 0;
  return {starts ? ReadStatus::accepted : ReadStatus::implausible, 0};
}

ReadResult hex_read(ByteSource& input, ImageRecord& record) {
  ReadResult result(ReadStatus::accepted, 0);
  // Stays 0 on every refusal, which marks the record as holding no valid file.
  record.SIZE = 0;
  auto* text = static_cast<unsigned char*>(std::malloc(kLongestHexInput + 1));
  // 8,192 bytes hold 65,536 bits, one per address. Zeroed memory means that no address is given
  // yet, and leaves zeros in the gaps between records.
  auto* given = static_cast<unsigned char*>(std::calloc(8192, 1));
  auto* memory = static_cast<unsigned char*>(std::calloc(65536, 1));
  if (text == nullptr || given == nullptr || memory == nullptr) {
    refuse(result, HexProblem::too_long, 0);
  } else {
    // Asking for one byte more than allowed tells a text of exactly the limit from a longer one.
    const std::size_t length = source_read(input, text, kLongestHexInput + 1);
    Parse parse = {memory, given};
    if (length > kLongestHexInput) {
      refuse(result, HexProblem::too_long, 0);
    } else {
      parse_text(text, length, parse, result);
    }
    // A text with an end record but no data bytes stays accepted, with SIZE left at 0.
    if (result.status == ReadStatus::accepted && parse.high > parse.low) {
      const unsigned size = parse.high - parse.low;
      std::memcpy(record.data, memory + parse.low, size);
      // Data at 1200-1201 and at 1204 makes a size of 5 with 2 bytes filled.
      for (unsigned at = parse.low; at < parse.high; ++at) result.filled += (given[at >> 3] >> (at & 7) & 1) == 0;
      record.ATTR = 0x01;
      record.DTADR = static_cast<std::int32_t>(parse.low);
      record.EXADR = parse.execution >= 0 ? static_cast<std::int32_t>(parse.execution) : record.DTADR;
      record.SIZE = static_cast<std::int32_t>(size);
      record.name[0] = '\0';
      result.length = size;
    }
  }
  std::free(text);
  std::free(given);
  std::free(memory);
  return result;
}

std::size_t hex_encode(const ImageRecord& record, unsigned char* out) {
  unsigned char* at = out;
  const std::size_t size = static_cast<std::size_t>(record.SIZE);
  // 16 bytes at 0xFFF0 reach 0x10000 and still fit; one more returns 0 before anything is written.
  if ((static_cast<std::size_t>(record.DTADR) & 0xFFFF) + size > 0x10000) return 0;
  for (std::size_t done = 0; done < size; done += 32) {
    // 70 bytes become lines of 32, 32 and 6.
    const std::size_t count = size - done < 32 ? size - done : 32;
    put_line(at, static_cast<unsigned>(record.DTADR & 0xFFFF) + static_cast<unsigned>(done), kData, record.data + done,
             count);
  }
  const unsigned execution = static_cast<unsigned>(record.EXADR) & 0xFFFF;
  // The upper half is 0 because the address has 16 bits; the rest goes high byte first, unlike in
  // the binary headers.
  const unsigned char start[4] = {0, 0, static_cast<unsigned char>(execution >> 8),
                                  static_cast<unsigned char>(execution)};
  put_line(at, 0, kStartLinear, start, 4);
  put_line(at, 0, kEnd, nullptr, 0);
  return static_cast<std::size_t>(at - out);
}

// Fuzz target: the Intel HEX reader and writer. What the reader accepts
// lies within 64 KiB, and written out and read back gives the same record.
#include <cstring>

#include "formats/intel_hex.h"
#include "fuzz_support.h"

namespace {

ImageRecord g_record, g_again;
unsigned char g_text[kLongestEncoding];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  read_bytes(hex_read, data, size, g_record);
  ByteSource source;
  source_from_memory(source, data, size);
  const ReadResult result = hex_read(source, g_record);
  if (result.status != ReadStatus::accepted || g_record.SIZE == 0) return 0;
  require(g_record.DTADR + g_record.SIZE <= 65536, "data beyond 64 KiB");
  require(result.filled < static_cast<std::size_t>(g_record.SIZE), "only filling");
  const std::size_t length = hex_encode(g_record, g_text);
  require(length <= sizeof g_text, "encoding longer than its room");
  source_from_memory(source, g_text, length);
  const ReadResult again = hex_read(source, g_again);
  require(again.status == ReadStatus::accepted && again.filled == 0, "its own encoding is refused");
  require(g_again.SIZE == g_record.SIZE && g_again.DTADR == g_record.DTADR && g_again.EXADR == g_record.EXADR,
          "other values read back");
  require(std::memcmp(g_again.data, g_record.data, static_cast<std::size_t>(g_record.SIZE)) == 0,
          "other bytes read back");
  return 0;
}

// Fuzz target: the obj reader and header writer.
#include <cstring>

#include "formats/obj.h"
#include "fuzz_support.h"

namespace {

bool lacks_sos(const std::uint8_t* data, std::size_t size) { return size < 4 || std::memcmp(data, "_SOS", 4) != 0; }

// The data block is the end of the file, byte for byte, whatever it starts with.
void check_tail(const std::uint8_t* data, std::size_t size, const ImageRecord& record) {
  const std::size_t length = static_cast<std::size_t>(record.SIZE);
  require(length < size, "data block longer than the file");
  require(std::memcmp(record.data, data + size - length, length) == 0, "data block is not the file's tail");
}

const ReaderUnderTest kObj = {obj_read, obj_write_header, 0, false, lacks_sos, check_tail};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_reader(kObj, data, size);
  return 0;
}

// Fuzz target: the p6 reader and header writer.
#include "formats/p6.h"
#include "fuzz_support.h"

namespace {

// Puts the p6 reader and header writer through the shared round trip; an input must be refused if
// shorter than the header or not opening with three 0xD3 bytes.
bool short_or_unmarked(const std::uint8_t* data, std::size_t size) {
  return size < kP6HeaderSize || data[0] != 0xD3 || data[1] != 0xD3 || data[2] != 0xD3;
}

void check_data(const std::uint8_t* data, std::size_t size, const ImageRecord& record) {
  check_data_after_header(kP6HeaderSize, data, size, record);
}

const ReaderUnderTest kP6 = {p6_read, p6_write_header, kP6NameWidth, true, short_or_unmarked, check_data};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_reader(kP6, data, size);
  return 0;
}

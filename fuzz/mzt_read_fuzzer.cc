// Fuzz target: the mzt reader and header writer.
#include "formats/mzt.h"
#include "fuzz_support.h"

namespace {

// Puts the mzt reader and header writer through the shared round trip; refusing inputs shorter
// than the header also keeps the data check's subtraction from wrapping.
bool too_short(const std::uint8_t*, std::size_t size) { return size < kMztHeaderSize; }

void check_data(const std::uint8_t* data, std::size_t size, const ImageRecord& record) {
  check_data_after_header(kMztHeaderSize, data, size, record);
}

const ReaderUnderTest kMzt = {mzt_read, mzt_write_header, kMztNameWidth, false, too_short, check_data};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  check_reader(kMzt, data, size);
  return 0;
}

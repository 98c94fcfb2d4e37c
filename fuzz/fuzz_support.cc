// Shared property checks for the reader fuzz targets.
#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Reads the input into g_first, writes that record out as a file, reads the file into g_second,
// then compares the two records and the two files byte for byte. read_bytes refills a record
// before each use, so nothing carries over from one input to the next. A broken property ends the
// process through require, so a check may rely on the ones before it.
ImageRecord g_first, g_second;  // 64 KiB each: kept off the stack

}  // namespace

void require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

void read_bytes(ReadFunction read, const std::uint8_t* data, std::size_t size, ImageRecord& record) {
  std::memset(&record, 0x5A, sizeof record);
  // A reader that never sets the name leaves the pattern in it; this terminator keeps a later
  // string copy of the name inside the array.
  record.name[sizeof record.name - 1] = '\0';
  ByteSource source;
  source_from_memory(source, data, size);
  read(source, record);
}

Bytes write_file(WriteHeaderFunction write_header, const ImageRecord& record) {
  unsigned char header[kLargestHeader];
  const std::size_t length = write_header(record, header);
  require(length <= kLargestHeader, "header longer than its room");
  return Bytes(reinterpret_cast<const char*>(header), length) +
         Bytes(reinterpret_cast<const char*>(record.data), static_cast<std::size_t>(record.SIZE));
}

void check_data_after_header(std::size_t header_size, const std::uint8_t* data, std::size_t size,
                             const ImageRecord& record) {
  const std::size_t declared = static_cast<std::size_t>(record.SIZE);
  // With a header of 10 bytes, a file of 16 and SIZE 8, 6 bytes are present and the last 2 must be
  // zero. The file must be at least as long as the header, or the subtraction wraps; the formats'
  // must_refuse tests see to that.
  const std::size_t present = size - header_size < declared ? size - header_size : declared;
  require(std::memcmp(record.data, data + header_size, present) == 0, "data block differs from input");
  for (std::size_t i = present; i < declared; ++i) {
    require(record.data[i] == 0, "missing data byte is not zero");
  }
}

void check_reader(const ReaderUnderTest& format, const std::uint8_t* data, std::size_t size) {
  read_bytes(format.read, data, size, g_first);
  if (format.must_refuse(data, size)) require(g_first.SIZE == 0, "accepted an input it must refuse");
  // Both records go through this same reduction, so the comparisons below set like against like.
  reduce_to_header_widths(g_first);
  if (g_first.SIZE == 0) return;
  format.check_data(data, size, g_first);

  const Bytes written = write_file(format.write_header, g_first);
  read_bytes(format.read, reinterpret_cast<const std::uint8_t*>(written.data()), written.size(), g_second);
  reduce_to_header_widths(g_second);
  require(g_second.ATTR == g_first.ATTR, "ATTR changed");
  require(g_second.DTADR == g_first.DTADR, "DTADR changed");
  require(g_second.EXADR == g_first.EXADR, "EXADR changed");
  require(g_second.SIZE == g_first.SIZE, "SIZE changed");
  require(std::memcmp(g_second.data, g_first.data, static_cast<std::size_t>(g_first.SIZE)) == 0, "data changed");
  if (format.name_width > 0) {
    // Written into its field, a name is cut to the field and filled with
    // spaces; read back, the spaces stay (p6) or end the name (mzt).
    Bytes expected(g_first.name);
    require(expected.size() <= format.name_width, "name longer than its field");
    if (format.name_keeps_padding) expected.resize(format.name_width, ' ');
    require(Bytes(g_second.name) == expected, "name not carried as the field pads it");
  }
  // Comparing whole files also covers header bytes that none of the field checks above look at.
  require(write_file(format.write_header, g_second) == written, "second write differs from the first");
}

// Property checks shared by the reader fuzz targets: what a reader accepts,
// written out and read back, must give the same values and the same bytes.
#ifndef FUZZ_FUZZ_SUPPORT_H_
#define FUZZ_FUZZ_SUPPORT_H_

#include <cstddef>
#include <cstdint>
#include <string>

#include "formats/format_table.h"
#include "formats/image_record.h"

using Bytes = std::string;

// Stops the fuzzer with `what` on standard error when `condition` is false.
void require(bool condition, const char* what);

// Runs `read` on `size` bytes at `data` into `record`, after filling the
// record with a pattern so that anything the reader fails to set shows.
void read_bytes(ReadFunction read, const std::uint8_t* data, std::size_t size, ImageRecord& record);

// The whole file a conversion would write: header, then SIZE data bytes.
Bytes write_file(WriteHeaderFunction write_header, const ImageRecord& record);

struct ReaderUnderTest {
  ReadFunction read;
  WriteHeaderFunction write_header;
  std::size_t name_width;   // 0 when the format carries no name
  bool name_keeps_padding;  // read back, the filling spaces are part of the name
  // True when the reader must refuse these bytes outright.
  bool (*must_refuse)(const std::uint8_t* data, std::size_t size);
  // Checks the data block against the input it came from.
  void (*check_data)(const std::uint8_t* data, std::size_t size, const ImageRecord& record);
};

// The checks every reader target makes on one input.
void check_reader(const ReaderUnderTest& format, const std::uint8_t* data, std::size_t size);

// For p6 and mzt: the data block is the bytes after the header, then zeros
// where the file ended early.
void check_data_after_header(std::size_t header_size, const std::uint8_t* data, std::size_t size,
                             const ImageRecord& record);

#endif  // FUZZ_FUZZ_SUPPORT_H_

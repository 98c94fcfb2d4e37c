// Output through C stdio, for systems without POSIX I/O (Windows): header and
// data block gather in one buffer and leave in one write at the flush.
#include "driver/output_file.h"

namespace {

char g_output_buffer[kLargestHeader + kDataCapacity];

}  // namespace

bool open_output(const char* path, OutputFile& file) {
  file.stream = std::fopen(path, "wb");
  if (file.stream == nullptr) return false;
  std::setvbuf(file.stream, g_output_buffer, _IOFBF, sizeof g_output_buffer);
  return true;
}

bool write_and_close_output(OutputFile& file, WriteHeaderFunction write_header,
                            const ImageRecord& record) {
  if (write_header != nullptr) write_header(file.stream, record);
  std::fwrite(record.data, 1, static_cast<std::size_t>(record.SIZE), file.stream);
  // Flushed apart from the close: that is where a full disk shows, and some C
  // runtimes (Wine's msvcrt) do not report a failed flush from fclose.
  const bool written = std::fflush(file.stream) == 0 && std::ferror(file.stream) == 0;
  const bool closed = std::fclose(file.stream) == 0;
  file.stream = nullptr;
  return written && closed;
}

// Output on POSIX systems: the header is formatted in memory and leaves with
// the data block in one writev, so the 64 KiB block is never copied.
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>

#include "driver/output_file.h"

namespace {

// Formats the header into `header`; returns its length, or -1 on failure.
long format_header(WriteHeaderFunction write_header, const ImageRecord& record,
                   unsigned char (&header)[kLargestHeader + 1]) {
  std::FILE* memory = fmemopen(header, sizeof header, "wb");
  if (memory == nullptr) return -1;
  write_header(memory, record);
  const bool good = std::fflush(memory) == 0 && std::ferror(memory) == 0;
  const long length = std::ftell(memory);
  std::fclose(memory);
  return good && length >= 0 && length <= static_cast<long>(kLargestHeader) ? length : -1;
}

// Writes both parts whole, resuming after short writes and interruptions.
bool write_parts(int descriptor, iovec (&parts)[2]) {
  iovec* next = parts;
  int left = 2;
  while (left > 0) {
    const ssize_t written = writev(descriptor, next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    std::size_t done = static_cast<std::size_t>(written);
    while (left > 0 && done >= next->iov_len) {
      done -= next->iov_len;
      ++next;
      --left;
    }
    if (left > 0) {
      next->iov_base = static_cast<char*>(next->iov_base) + done;
      next->iov_len -= done;
    }
  }
  return true;
}

}  // namespace

bool open_output(const char* path, OutputFile& file) {
  file.descriptor = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  return file.descriptor >= 0;
}

bool write_and_close_output(OutputFile& file, WriteHeaderFunction write_header,
                            const ImageRecord& record) {
  unsigned char header[kLargestHeader + 1];
  const long header_length = write_header != nullptr ? format_header(write_header, record, header) : 0;
  iovec parts[2] = {
      {header, header_length > 0 ? static_cast<std::size_t>(header_length) : 0},
      {const_cast<unsigned char*>(record.data), static_cast<std::size_t>(record.SIZE)},
  };
  const bool written = header_length >= 0 && write_parts(file.descriptor, parts);
  const bool closed = close(file.descriptor) == 0;
  file.descriptor = -1;
  return written && closed;
}

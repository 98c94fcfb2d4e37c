// Reading on POSIX systems: open, fstat, read, close.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "platform/input_file.h"
#include "platform/interrupts.h"
#include "platform/platform_io.h"

namespace {

void describe(int descriptor, ByteSource& source, FileIdentity& identity) {
  struct stat status;
  const bool known = fstat(descriptor, &status) == 0;
  const bool regular = known && S_ISREG(status.st_mode);
  source_from_descriptor(source, descriptor, regular, regular ? static_cast<std::uint64_t>(status.st_size) : 0);
  identity.known = known;
  identity.device = known ? static_cast<std::uint64_t>(status.st_dev) : 0;
  identity.inode = known ? static_cast<std::uint64_t>(status.st_ino) : 0;
  identity.mode = known ? static_cast<unsigned>(status.st_mode & 07777) : 0;
}

}  // namespace

// How often a wait on a pipe looks for an interrupt.
constexpr int kInterruptLookMs = 100;

bool platform_wait_for_input(int descriptor) {
  // Held interrupts stay pending: they are looked for between short waits.
  if (!interrupts_held()) return true;
  while (pending_interrupt() == 0) {
    pollfd watched = {descriptor, POLLIN, 0};
    const int ready = poll(&watched, 1, kInterruptLookMs);
    if (ready != 0 && !(ready < 0 && errno == EINTR)) return true;
  }
  return false;
}

long platform_read(int descriptor, void* buffer, std::size_t size) {
  for (;;) {
    const ssize_t got = read(descriptor, buffer, size);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

bool open_input(const char* path, ByteSource& source, FileIdentity& identity) {
  const int descriptor = open(path, O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return false;
  describe(descriptor, source, identity);
  return true;
}

void open_standard_input(ByteSource& source, FileIdentity& identity) {
  describe(STDIN_FILENO, source, identity);
  // Standard input may start anywhere in a file; its end is found by reading.
  source.regular = false;
  source.file_size = 0;
}

void close_input(ByteSource& source) {
  if (source.descriptor > STDIN_FILENO) close(source.descriptor);
  source.descriptor = -1;
}

bool path_is_file(const char* path, const FileIdentity& identity) {
  struct stat status;
  return identity.known && stat(path, &status) == 0 && static_cast<std::uint64_t>(status.st_dev) == identity.device &&
         static_cast<std::uint64_t>(status.st_ino) == identity.inode;
}

bool standard_input_is_terminal() { return isatty(STDIN_FILENO) != 0; }

// The output file on POSIX systems. Header and data block leave in one
// writev, so the 64 KiB block is never copied.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/output_file.h"

namespace {

constexpr int kLinkLimit = 40;  // as the kernel's own limit on a chain of links

bool copy_path(char (&to)[kOutputPathCapacity], const char* from) {
  const std::size_t length = std::strlen(from);
  if (length >= sizeof to) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(to, from, length + 1);
  return true;
}

// Replaces file.path, a symbolic link, by the path it points to: relative
// links are taken from the link's own folder.
bool follow_link(OutputFile& file) {
  char target[kOutputPathCapacity];
  const ssize_t length = readlink(file.path, target, sizeof target - 1);
  if (length < 0) return false;
  target[length] = '\0';
  if (target[0] == '/') return copy_path(file.path, target);
  char* slash = std::strrchr(file.path, '/');
  const std::size_t folder = slash != nullptr ? static_cast<std::size_t>(slash - file.path) + 1 : 0;
  if (folder + static_cast<std::size_t>(length) >= sizeof file.path) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(file.path + folder, target, static_cast<std::size_t>(length) + 1);
  return true;
}

// Opens a new temporary file in the folder of file.path.
bool open_temporary(OutputFile& file) {
  static const char kPattern[] = ".mcconv-XXXXXX";
  const char* slash = std::strrchr(file.path, '/');
  const std::size_t folder = slash != nullptr ? static_cast<std::size_t>(slash - file.path) + 1 : 0;
  if (folder + sizeof kPattern > sizeof file.temporary) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(file.temporary, file.path, folder);
  std::memcpy(file.temporary + folder, kPattern, sizeof kPattern);
  file.descriptor = mkostemp(file.temporary, O_CLOEXEC);
  if (file.descriptor < 0) return false;
  file.via_temporary = true;
  return true;
}

bool same_file(const struct stat& status, const FileIdentity* input) {
  return input != nullptr && input->known && static_cast<std::uint64_t>(status.st_dev) == input->device &&
         static_cast<std::uint64_t>(status.st_ino) == input->inode;
}

}  // namespace

OutputOpen open_output(const char* path, ExistingOutput existing, const FileIdentity* input, OutputFile& file) {
  file.descriptor = -1;
  file.remove_on_failure = file.via_temporary = file.standard_output = false;
  if (!copy_path(file.path, path)) return OutputOpen::failed;
  if (existing == ExistingOutput::refuse) {
    // The usual case when nothing may be overwritten: one call, no race.
    file.descriptor = open(file.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (file.descriptor >= 0) {
      file.remove_on_failure = true;
      return OutputOpen::opened;
    }
    if (errno != EEXIST) return OutputOpen::failed;
  }
  for (int links = 0;;) {
    struct stat status;
    if (lstat(file.path, &status) != 0) {
      // Nothing there: create it, and never open something that appeared
      // meanwhile as if it were new.
      file.descriptor = open(file.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
      if (file.descriptor >= 0) {
        file.remove_on_failure = true;
        return OutputOpen::opened;
      }
      if (errno == EEXIST && ++links < kLinkLimit) continue;
      return OutputOpen::failed;
    }
    if (S_ISLNK(status.st_mode)) {
      if (existing == ExistingOutput::refuse) return OutputOpen::exists;
      if (++links >= kLinkLimit) {
        errno = ELOOP;
        return OutputOpen::failed;
      }
      if (!follow_link(file)) return OutputOpen::failed;
      continue;
    }
    if (!S_ISREG(status.st_mode)) {
      // A device, a FIFO or a folder: written directly if it opens at all,
      // and never removed.
      file.descriptor = open(file.path, O_WRONLY | O_TRUNC | O_CLOEXEC);
      return file.descriptor >= 0 ? OutputOpen::opened : OutputOpen::failed;
    }
    const bool is_input = same_file(status, input);
    if (existing == ExistingOutput::refuse) return OutputOpen::exists;
    if (existing == ExistingOutput::replace || is_input) {
      file.mode = static_cast<unsigned>(status.st_mode & 07777);
      return open_temporary(file) ? OutputOpen::opened : OutputOpen::failed;
    }
    file.descriptor = open(file.path, O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (file.descriptor < 0) return OutputOpen::failed;
    file.remove_on_failure = true;
    return OutputOpen::opened;
  }
}

void open_standard_output(OutputFile& file) {
  file.descriptor = STDOUT_FILENO;
  file.remove_on_failure = file.via_temporary = false;
  file.standard_output = true;
  std::memcpy(file.path, "-", 2);
}

bool standard_output_is_terminal() { return isatty(STDOUT_FILENO) != 0; }

bool make_folders(const char* path) {
  char folder[kOutputPathCapacity];
  if (!copy_path(folder, path)) return false;
  // Each parent in turn, then the folder itself; one that exists is fine.
  for (char* at = folder + 1;; ++at) {
    if (*at != '/' && *at != '\0') continue;
    const char kept = *at;
    *at = '\0';
    struct stat status;
    if (mkdir(folder, 0777) != 0 && !(errno == EEXIST && stat(folder, &status) == 0 && S_ISDIR(status.st_mode))) {
      if (errno == EEXIST) errno = ENOTDIR;
      return false;
    }
    *at = kept;
    if (kept == '\0') return true;
  }
}

bool write_output(OutputFile& file, const unsigned char* header, std::size_t header_length, const unsigned char* data,
                  std::size_t size) {
  iovec parts[2] = {{const_cast<unsigned char*>(header), header_length}, {const_cast<unsigned char*>(data), size}};
  iovec* next = parts;
  int left = 2;
  while (left > 0) {
    const ssize_t written = writev(file.descriptor, next, left);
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

std::FILE* output_stream(OutputFile& file) {
  const int copy = dup(file.descriptor);
  if (copy < 0) return nullptr;
  std::FILE* stream = fdopen(copy, "wb");
  if (stream == nullptr) {
    const int error = errno;
    close(copy);
    errno = error;
  }
  return stream;
}

bool close_output(OutputFile& file) {
  if (file.standard_output) {  // standard output stays open
    file.descriptor = -1;
    return true;
  }
  // A temporary is made private (0600); it gets the replaced file's bits.
  bool good = !file.via_temporary || fchmod(file.descriptor, file.mode) == 0;
  good = close(file.descriptor) == 0 && good;
  file.descriptor = -1;
  return good;
}

bool commit_output(OutputFile& file) {
  if (!file.via_temporary) return true;
  if (rename(file.temporary, file.path) == 0) {
    file.via_temporary = false;
    return true;
  }
  const int error = errno;
  unlink(file.temporary);
  file.via_temporary = false;
  errno = error;
  return false;
}

void discard_output(OutputFile& file) {
  const int error = errno;
  if (file.descriptor >= 0 && !file.standard_output) close(file.descriptor);
  file.descriptor = -1;
  if (file.via_temporary) {
    unlink(file.temporary);
  } else if (file.remove_on_failure) {
    unlink(file.path);
  }
  file.via_temporary = file.remove_on_failure = false;
  errno = error;
}

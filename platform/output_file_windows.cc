// The output file on Windows, with the same rules as on POSIX systems: a
// file this run created or emptied is removed on failure, a replaced file
// goes through a temporary renamed over it (MoveFileEx), and devices such as
// NUL are written directly and never removed.
#include <direct.h>
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/output_file.h"

namespace {

// Must run straight after the failing call, before another Windows call replaces the last-error
// value. Callers report through errno, so codes without a case of their own become EIO.
void set_errno_from_last_error() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: errno = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: errno = EACCES; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: errno = ENOSPC; break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: errno = EEXIST; break;
    case ERROR_FILENAME_EXCED_RANGE: errno = ENAMETOOLONG; break;
    default: errno = EIO; break;
  }
}

// Sharing delete access lets a file be renamed or deleted while another handle to it is still
// open.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

HANDLE create(const char* path, DWORD disposition) {
  return CreateFileA(path, GENERIC_WRITE, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Compares volume serial number and file index, so two spellings of a path or two hard links still
// match. An input that is null or has no known identity matches nothing.
bool same_file(HANDLE handle, const FileIdentity* input) {
  BY_HANDLE_FILE_INFORMATION information;
  if (input == nullptr || !input->known || GetFileInformationByHandle(handle, &information) == 0) return false;
  // The index comes in two 32-bit halves: high 1 and low 2 give 0x100000002. The input's identity
  // is packed the same way, or the comparison would fail.
  const std::uint64_t index =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return information.dwVolumeSerialNumber == input->device && index == input->inode;
}

// Makes the temporary in the target's own folder, because commit_output's rename cannot move a
// file to another volume. For "out\a.csv" the folder part is 4 characters, giving a name like
// "out\.mcconv-1234-1".
bool open_temporary(OutputFile& file) {
  static unsigned counter = 0;
  const char* slash = std::strrchr(file.path, '\\');
  const char* forward = std::strrchr(file.path, '/');
  if (forward != nullptr && (slash == nullptr || forward > slash)) slash = forward;
  // "C:a.csv" has no slash, so the colon ends the folder part and "C:" is kept as the prefix.
  if (slash == nullptr && file.path[0] != '\0' && file.path[1] == ':') slash = file.path + 1;
  const std::size_t folder = slash != nullptr ? static_cast<std::size_t>(slash - file.path) + 1 : 0;
  // The suffix takes at most 30 bytes: 8 for ".mcconv-", two numbers of up to 10 digits, a dash
  // and the terminator.
  if (folder + 40 > sizeof file.temporary) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(file.temporary, file.path, folder);
  for (int attempt = 0; attempt < 100; ++attempt) {
    wsprintfA(file.temporary + folder, ".mcconv-%lu-%u", GetCurrentProcessId(), ++counter);
    const HANDLE handle = create(file.temporary, CREATE_NEW);
    if (handle != INVALID_HANDLE_VALUE) {
      file.handle = handle;
      file.via_temporary = true;
      return true;
    }
    // Only a name already taken is worth another number; other errors would come back each time.
    // CREATE_NEW never opens a file that is already there.
    if (GetLastError() != ERROR_FILE_EXISTS) break;
  }
  set_errno_from_last_error();
  return false;
}

}  // namespace

// Sets the flags that commit_output and discard_output act on later. They are cleared before the
// first return, so a failed open leaves nothing for discard_output to close or delete.
OutputOpen open_output(const char* path, ExistingOutput existing, const FileIdentity* input, OutputFile& file) {
  file.handle = nullptr;
  file.descriptor = -1;
  file.remove_on_failure = file.via_temporary = file.standard_output = false;
  const std::size_t length = std::strlen(path);
  if (length >= sizeof file.path) {
    errno = ENAMETOOLONG;
    return OutputOpen::failed;
  }
  std::memcpy(file.path, path, length + 1);

  // Testing for the file and creating it are one step, so success proves that this run made the
  // file and may remove it.
  HANDLE handle = create(file.path, CREATE_NEW);
  if (handle != INVALID_HANDLE_VALUE) {
    file.handle = handle;
    file.remove_on_failure = GetFileType(handle) == FILE_TYPE_DISK;  // not NUL or CON
    return OutputOpen::opened;
  }
  if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) {
    set_errno_from_last_error();
    return OutputOpen::failed;
  }
  if (existing == ExistingOutput::refuse) return OutputOpen::exists;
  // Opening leaves the contents untouched until it is known whether this is a device, the input
  // itself or a file to empty.
  handle = create(file.path, OPEN_EXISTING);
  if (handle == INVALID_HANDLE_VALUE) {
    set_errno_from_last_error();
    return OutputOpen::failed;
  }
  if (GetFileType(handle) != FILE_TYPE_DISK) {
    file.handle = handle;
    return OutputOpen::opened;
  }
  // Emptying the input's own file would destroy data still to be read, so that case takes the
  // temporary route even when replacing was not asked for.
  if (existing == ExistingOutput::replace || same_file(handle, input)) {
    CloseHandle(handle);
    return open_temporary(file) ? OutputOpen::opened : OutputOpen::failed;
  }
  // The file pointer of a fresh handle is at 0, so this cuts the file to nothing. On failure
  // remove_on_failure is still false, and the old file stays.
  if (SetEndOfFile(handle) == 0) {
    set_errno_from_last_error();
    CloseHandle(handle);
    return OutputOpen::failed;
  }
  file.handle = handle;
  file.remove_on_failure = true;
  return OutputOpen::opened;
}

void open_standard_output(OutputFile& file) {
  // Text mode would turn each \n written through descriptor 1 into \r\n.
  _setmode(1, _O_BINARY);
  file.handle = GetStdHandle(STD_OUTPUT_HANDLE);
  file.descriptor = 1;
  file.remove_on_failure = file.via_temporary = false;
  file.standard_output = true;
  std::memcpy(file.path, "-", 2);
}

bool standard_output_is_terminal() { return _isatty(1) != 0; }

// Cuts the path at each separator in turn and makes that prefix: "a\b\c" tries "a", "a\b" and
// "a\b\c". The scan starts at the second character, so a leading slash does not give an empty
// name.
bool make_folders(const char* path) {
  char folder[kOutputPathCapacity];
  const std::size_t length = std::strlen(path);
  if (length >= sizeof folder) {
    errno = ENAMETOOLONG;
    return false;
  }
  std::memcpy(folder, path, length + 1);
  for (char* at = folder + 1;; ++at) {
    if (*at != '/' && *at != '\\' && *at != '\0') continue;
    const char kept = *at;
    *at = '\0';
    struct _stat64 status;
    const bool drive = at == folder + 2 && folder[1] == ':';  // "C:" is no folder to make
    // A folder that already exists counts as success; a plain file of that name ends the walk with
    // ENOTDIR.
    if (!drive && _mkdir(folder) != 0 &&
        !(errno == EEXIST && _stat64(folder, &status) == 0 && (status.st_mode & _S_IFDIR) != 0)) {
      if (errno == EEXIST) errno = ENOTDIR;
      return false;
    }
    *at = kept;
    if (kept == '\0') return true;
  }
}

bool write_output(OutputFile& file, const unsigned char* header, std::size_t header_length, const unsigned char* data,
                  std::size_t size) {
  const unsigned char* parts[2] = {header, data};
  std::size_t lengths[2] = {header_length, size};
  for (int part = 0; part < 2; ++part) {
    const unsigned char* next = parts[part];
    for (std::size_t left = lengths[part]; left > 0;) {
      DWORD written = 0;
      // WriteFile takes a 32-bit count, so 2.5 GiB goes out as 1, 1 and 0.5 GiB.
      const DWORD chunk = left > 0x40000000u ? 0x40000000u : static_cast<DWORD>(left);
      // A write that reports success but moves no bytes also ends the loop, which would otherwise
      // never finish.
      if (WriteFile(static_cast<HANDLE>(file.handle), next, chunk, &written, nullptr) == 0 || written == 0) {
        set_errno_from_last_error();
        return false;
      }
      next += written;
      left -= written;
    }
  }
  return true;
}

// The stream gets a duplicate handle, so closing it leaves file.handle open for close_output. Both
// share one file position.
std::FILE* output_stream(OutputFile& file) {
  HANDLE copy = nullptr;
  const HANDLE process = GetCurrentProcess();
  if (DuplicateHandle(process, static_cast<HANDLE>(file.handle), process, &copy, 0, FALSE, DUPLICATE_SAME_ACCESS) ==
      0) {
    set_errno_from_last_error();
    return nullptr;
  }
  const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(copy), _O_BINARY);
  if (descriptor < 0) {
    CloseHandle(copy);
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, "wb");
  // The descriptor owns the duplicate by now, so _close releases both.
  if (stream == nullptr) _close(descriptor);
  return stream;
}

bool close_output(OutputFile& file) {
  if (file.standard_output) {  // standard output stays open
    file.handle = nullptr;
    return true;
  }
  const bool good = CloseHandle(static_cast<HANDLE>(file.handle)) != 0;
  if (!good) set_errno_from_last_error();
  // Cleared even after a failed close, so that a following discard_output does not close the
  // handle again.
  file.handle = nullptr;
  return good;
}

bool commit_output(OutputFile& file) {
  if (!file.via_temporary) return true;
  // Cleared before the move, so a later discard_output leaves the temporary's name alone whatever
  // the outcome.
  file.via_temporary = false;
  if (MoveFileExA(file.temporary, file.path, MOVEFILE_REPLACE_EXISTING) != 0) return true;
  set_errno_from_last_error();
  const int error = errno;
  DeleteFileA(file.temporary);
  errno = error;
  return false;
}

// May be called twice, as finish_output does through abandon_output: the handle and flags are
// cleared, so the second call does nothing. The caller's errno survives.
void discard_output(OutputFile& file) {
  const int error = errno;
  if (file.handle != nullptr && !file.standard_output) CloseHandle(static_cast<HANDLE>(file.handle));
  file.handle = nullptr;
  // With a temporary, only that is deleted; the file at the target path was never changed.
  if (file.via_temporary) {
    DeleteFileA(file.temporary);
  } else if (file.remove_on_failure) {
    DeleteFileA(file.path);
  }
  file.via_temporary = file.remove_on_failure = false;
  errno = error;
}

// Reading on Windows: the C runtime's descriptors in binary mode, and the
// file's volume and index as its identity.
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#include <windows.h>

#include <cerrno>

#include "platform/input_file.h"
#include "platform/interrupts.h"
#include "platform/platform_io.h"

namespace {

// Fills in the source and the identity from one descriptor. Only a regular file gets a size; pipes
// and consoles get 0.
void describe(int descriptor, ByteSource& source, FileIdentity& identity) {
  struct _stat64 status;
  const bool known = _fstat64(descriptor, &status) == 0;
  const bool regular = known && (status.st_mode & _S_IFMT) == _S_IFREG;
  source_from_descriptor(source, descriptor, regular, regular ? static_cast<std::uint64_t>(status.st_size) : 0);
  BY_HANDLE_FILE_INFORMATION information;
  const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(descriptor));
  // Anything but a regular file stays unknown, so path_is_file answers false for it. `information`
  // is read below only when this call filled it.
  identity.known = regular && GetFileInformationByHandle(handle, &information) != 0;
  identity.device = identity.known ? information.dwVolumeSerialNumber : 0;
  identity.inode =
      identity.known ? (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow : 0;
  identity.mode = 0;
}

}  // namespace

// A console's Ctrl-C is noted by its handler; a read waits as it does.
bool platform_wait_for_input(int) { return pending_interrupt() == 0; }

long platform_read(int descriptor, void* buffer, std::size_t size) {
  // _read returns an int, so the count must fit in one. A request for 3 GiB yields at most 1 GiB,
  // and the caller has to ask again for the rest.
  const unsigned chunk = size > 0x40000000u ? 0x40000000u : static_cast<unsigned>(size);
  return _read(descriptor, buffer, chunk);
}

bool open_input(const char* path, ByteSource& source, FileIdentity& identity) {
  // In text mode the runtime would turn \r\n into \n and take a Ctrl-Z byte as the end of the
  // file.
  const int descriptor = _open(path, _O_RDONLY | _O_BINARY);
  if (descriptor < 0) return false;
  describe(descriptor, source, identity);
  return true;
}

void open_standard_input(ByteSource& source, FileIdentity& identity) {
  // Has to come before the first read, or bytes would already have been translated.
  _setmode(0, _O_BINARY);
  describe(0, source, identity);
  // Redirected input may already be partly read, so the file's size does not tell how much is
  // left. The identity is kept, and an output can still be compared with it.
  source.regular = false;
  source.file_size = 0;
}

void close_input(ByteSource& source) {
  // Descriptor 0 is left open, and the -1 below makes a second call harmless.
  if (source.descriptor > 0) _close(source.descriptor);
  source.descriptor = -1;
}

bool path_is_file(const char* path, const FileIdentity& identity) {
  if (!identity.known) return false;
  // Access 0 asks for neither reading nor writing, which is enough to query the identity; full
  // sharing avoids clashing with handles open elsewhere.
  const HANDLE handle = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION information;
  const bool known = GetFileInformationByHandle(handle, &information) != 0;
  CloseHandle(handle);
  const std::uint64_t index =
      (static_cast<std::uint64_t>(information.nFileIndexHigh) << 32) | information.nFileIndexLow;
  return known && information.dwVolumeSerialNumber == identity.device && index == identity.inode;
}

bool standard_input_is_terminal() { return _isatty(0) != 0; }

// Temporary-file helpers for the format tests.
#include "file_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>

#include "platform/input_file.h"

// Passes byte strings to the format readers through real temporary files and turns records back
// into byte strings for comparison. `read_bytes` goes through `read_from`, which returns how many
// bytes the reader took, or -1 after a reported setup failure. A stale record is filled with AAh
// before its name is set, so fields a reader leaves alone stay recognisable.
std::unique_ptr<ImageRecord> stale_record() {
  auto record = std::make_unique<ImageRecord>();
  std::memset(record.get(), 0xAA, sizeof(ImageRecord));
  set_name(*record, "untouched");
  return record;
}

long read_from(const Bytes& bytes, const std::function<void(ByteSource&)>& read) {
  char path[] = "/tmp/converter-unit-XXXXXX";
  const int descriptor = mkstemp(path);
  if (descriptor < 0 || write(descriptor, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
    ADD_FAILURE() << "cannot make a temporary file";
    return -1;
  }
  close(descriptor);
  auto source = std::make_unique<ByteSource>();
  FileIdentity identity;
  if (!open_input(path, *source, identity)) {
    ADD_FAILURE() << "cannot open " << path;
    return -1;
  }
  read(*source);
  close_input(*source);
  unlink(path);
  // Taken after `close_input`, so the count relies on closing to leave `taken` as it was.
  return static_cast<long>(source->taken);
}

long read_bytes(ReadFunction read, const Bytes& bytes, ImageRecord& record) {
  return read_from(bytes, [&](ByteSource& source) { read(source, record); });
}

Bytes header_bytes(WriteHeaderFunction write_header, const ImageRecord& record) {
  unsigned char header[kLargestHeader + 1];
  // A guard byte just past the largest header; a writer that overruns by one changes it.
  header[kLargestHeader] = 0x5A;
  const std::size_t length = write_header(record, header);
  EXPECT_EQ(0x5A, header[kLargestHeader]) << "header writer wrote past its room";
  return Bytes(reinterpret_cast<const char*>(header), length);
}

Bytes data_of(const ImageRecord& record) {
  return Bytes(reinterpret_cast<const char*>(record.data), static_cast<std::size_t>(record.SIZE));
}

void set_name(ImageRecord& record, const std::string& name) {
  // A name too long for the field is cut to leave room for the terminating zero.
  std::snprintf(record.name, sizeof record.name, "%s", name.c_str());
}

// Temporary-file helpers for the format tests.
#include "file_fixture.h"

#include <cstring>

#include <gtest/gtest.h>

std::unique_ptr<ImageRecord> stale_record() {
  auto record = std::make_unique<ImageRecord>();
  std::memset(record.get(), 0xAA, sizeof(ImageRecord));
  set_name(*record, "untouched");
  return record;
}

long read_from(const Bytes& bytes, const std::function<void(std::FILE*)>& read) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "tmpfile failed";
    return -1;
  }
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::rewind(file);
  read(file);
  const long offset = std::ftell(file);
  std::fclose(file);
  return offset;
}

Bytes written_by(const std::function<void(std::FILE*)>& write) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) {
    ADD_FAILURE() << "tmpfile failed";
    return {};
  }
  write(file);
  Bytes bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  bytes.resize(std::fread(&bytes[0], 1, bytes.size(), file));
  std::fclose(file);
  return bytes;
}

long read_bytes(ReadFunction read, const Bytes& bytes, ImageRecord& record) {
  return read_from(bytes, [&](std::FILE* file) { read(file, record); });
}

Bytes header_bytes(WriteHeaderFunction write_header, const ImageRecord& record) {
  return written_by([&](std::FILE* file) { write_header(file, record); });
}

Bytes data_of(const ImageRecord& record) {
  return Bytes(reinterpret_cast<const char*>(record.data), static_cast<std::size_t>(record.SIZE));
}

void set_name(ImageRecord& record, const std::string& name) {
  std::snprintf(record.name, sizeof record.name, "%s", name.c_str());
}

// Small helpers for format tests: files made from a few bytes, records filled
// with a marker pattern so that untouched or stale bytes show.
#ifndef TESTS_FILE_FIXTURE_H_
#define TESTS_FILE_FIXTURE_H_

#include <functional>
#include <memory>
#include <string>

#include "formats/format_table.h"
#include "formats/image_record.h"
#include "platform/byte_source.h"

using Bytes = std::string;

// A record whose every byte is 0xAA, and whose name is "untouched".
std::unique_ptr<ImageRecord> stale_record();

// Runs `read` on a temporary file holding `bytes`, opened as the converter
// opens its input. Returns how many bytes `read` took from it.
long read_from(const Bytes& bytes, const std::function<void(ByteSource&)>& read);

// Runs `read` on a temporary file holding `bytes`. Returns how many bytes
// the reader took, so tests can tell how much it consumed.
long read_bytes(ReadFunction read, const Bytes& bytes, ImageRecord& record);

// Returns what `write_header` writes for `record`.
Bytes header_bytes(WriteHeaderFunction write_header, const ImageRecord& record);

// The first SIZE bytes of the record's data block.
Bytes data_of(const ImageRecord& record);

// Copies `name` into the record's name.
void set_name(ImageRecord& record, const std::string& name);

#endif  // TESTS_FILE_FIXTURE_H_

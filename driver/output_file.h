// The output file: created or emptied, then header and data block written
// together. Built for POSIX systems (one writev, the data block sent straight
// from the record) or for plain C stdio (Windows).
#ifndef DRIVER_OUTPUT_FILE_H_
#define DRIVER_OUTPUT_FILE_H_

#include <cstdio>

#include "driver/format_table.h"
#include "driver/image_record.h"

struct OutputFile {
  int descriptor = -1;           // POSIX build
  std::FILE* stream = nullptr;   // stdio build
};

// Creates `path`, or empties it if it exists, for binary writing. Returns
// false when it cannot be opened.
bool open_output(const char* path, OutputFile& file);

// Writes the header by `write_header` (no header when it is null), then the
// first SIZE bytes of record.data, and closes the file. Returns false when any
// write or the close failed; the file is closed either way.
bool write_and_close_output(OutputFile& file, WriteHeaderFunction write_header,
                            const ImageRecord& record);

#endif  // DRIVER_OUTPUT_FILE_H_

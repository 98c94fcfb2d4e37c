// The run, in one straight line: argument, input, base path, read, reduce,
// report, output path, write. Any failure prints one message and returns 1.
#include "driver/run.h"

#include <cstring>

#include "driver/base_path.h"
#include "driver/format_table.h"
#include "driver/image_record.h"
#include "driver/messages.h"
#include "driver/output_file.h"
#include "formats/obj.h"

namespace {

// Static rather than on the stack: the record holds 64 KiB, and nothing is
// allocated during a run.
ImageRecord g_record;

// A small input buffer on purpose: the formats read their headers through
// it, and glibc reads any request larger than the buffer straight into the
// caller's memory, so the data block goes from the file into the record in
// one read, never copied.
char g_input_buffer[64];

// Opens `path` for binary reading through g_input_buffer.
std::FILE* open_input(const char* path) {
  std::FILE* file = std::fopen(path, "rb");
  if (file != nullptr) std::setvbuf(file, g_input_buffer, _IOFBF, sizeof g_input_buffer);
  return file;
}

}  // namespace

int run_converter(int argc, char* argv[], std::FILE* messages) {
  if (argc < 2) {
    std::fputs(kUsageMessage, messages);
    return 1;
  }
  const char* program = argv[0];
  const char* input_path = argv[1];

  std::FILE* input = open_input(input_path);
  if (input == nullptr) {
    std::fprintf(messages, kCannotOpenInputMessage, input_path);
    return 1;
  }

  char path[kPathCapacity];
  make_base_path(input_path, path);

  ImageRecord& record = g_record;
  record.SIZE = 0;
  const FormatEntry* source = find_source_format(program);
  if (source != nullptr) {
    source->read(input, record);
    // obj files carry no name: the input's base path stands in for it.
    if (source->read == obj_read) std::memcpy(record.name, path, std::strlen(path) + 1);
  }
  std::fclose(input);

  reduce_to_header_widths(record);  // every later step sees 8- and 16-bit values
  if (record.SIZE == 0) {
    std::fputs(kIllegalFormatMessage, messages);
    return 1;
  }
  std::fprintf(messages, kHeaderValuesMessage, static_cast<unsigned>(record.ATTR),
               static_cast<unsigned>(record.DTADR), static_cast<unsigned>(record.EXADR),
               static_cast<unsigned>(record.SIZE));

  const FormatEntry* target = find_target_format(program);
  if (target != nullptr) std::strcat(path, target->extension);

  OutputFile output;
  if (!open_output(path, output)) {
    std::fprintf(messages, kCannotOpenOutputMessage, path);
    return 1;
  }
  std::fprintf(messages, kPathPairMessage, input_path, path);

  if (!write_and_close_output(output, target != nullptr ? target->write_header : nullptr, record)) {
    // A part-written file would look like a good conversion: take it away.
    std::remove(path);
    std::fprintf(messages, kCannotWriteOutputMessage, path);
    return 1;
  }
  return 0;
}

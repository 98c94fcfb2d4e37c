// The run, in one straight line: argument, input, base path, read, reduce,
// report, output path, write. Any failure prints one message and returns 1.
#include "driver/run.h"

#include <cerrno>
#include <cstring>

#include "driver/base_path.h"
#include "driver/messages.h"
#include "formats/format_table.h"
#include "formats/image_record.h"
#include "formats/record_bytes.h"
#include "platform/byte_source.h"
#include "platform/input_file.h"
#include "platform/interrupts.h"
#include "platform/output_file.h"

namespace {

// Static rather than on the stack: the record holds 64 KiB, and nothing is
// allocated during a run.
ImageRecord g_record;
ByteSource g_input;
OutputFile g_output;
RecordBytes g_bytes;

struct Messages {
  std::FILE* out;
  const char* output_path;  // as derived, not as a link resolves it
};

// The two lines of a good run must reach standard output before the output
// counts as made.
bool deliver_messages(void* context) {
  std::FILE* out = static_cast<Messages*>(context)->out;
  return std::fflush(out) == 0 && std::ferror(out) == 0;
}

void say_cannot_write(const OutputFile&, int, void* context) {
  const Messages& messages = *static_cast<Messages*>(context);
  std::fprintf(messages.out, kCannotWriteOutputMessage, messages.output_path);
}

}  // namespace

int run_converter(int argc, char* argv[], std::FILE* messages) {
  if (argc < 2) {
    std::fputs(kUsageMessage, messages);
    return 1;
  }
  const char* program = argv[0];
  const char* input_path = argv[1];

  ByteSource& input = g_input;
  FileIdentity identity;
  if (!open_input(input_path, input, identity)) {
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
    // A format without a name field (obj): the input's base path stands in.
    if (source->name_width == 0) std::memcpy(record.name, path, std::strlen(path) + 1);
  }
  close_input(input);

  reduce_to_header_widths(record);  // every later step sees 8- and 16-bit values
  if (record.SIZE == 0) {
    std::fputs(kIllegalFormatMessage, messages);
    return 1;
  }
  std::fprintf(messages, kHeaderValuesMessage, static_cast<unsigned>(record.ATTR), static_cast<unsigned>(record.DTADR),
               static_cast<unsigned>(record.EXADR), static_cast<unsigned>(record.SIZE));

  const FormatEntry* target = find_target_format(program);
  if (target != nullptr) std::strcat(path, target->extension);

  hold_interrupts();
  OutputFile& output = g_output;
  if (open_output(path, ExistingOutput::empty_it, &identity, output) != OutputOpen::opened) {
    std::fprintf(messages, kCannotOpenOutputMessage, path);
    abandon_output(output);
    return 1;
  }
  std::fprintf(messages, kPathPairMessage, input_path, path);

  // Without a target marker, the data block alone is written.
  RecordBytes& bytes = g_bytes;
  if (target != nullptr) {
    record_to_bytes(*target, record, nullptr, bytes);
  } else {
    bytes = {{}, 0, record.data, static_cast<std::size_t>(record.SIZE), nullptr};
  }
  const bool written = write_output(output, bytes.header, bytes.header_length, bytes.data, bytes.size);
  const int error = errno;
  Messages context = {messages, path};
  OutputHooks hooks;
  hooks.deliver = deliver_messages;
  hooks.failed = say_cannot_write;
  hooks.context = &context;
  return finish_output(output, written, error, hooks) ? 0 : 1;
}

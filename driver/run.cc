// The run, in one straight line: argument, input, base path, read, reduce,
// report, output path, write. Any failure prints one message and returns 1.
#include "driver/run.h"

#include <cstring>

#include "driver/base_path.h"
#include "driver/byte_source.h"
#include "driver/format_table.h"
#include "driver/image_record.h"
#include "driver/input_file.h"
#include "driver/interrupts.h"
#include "driver/messages.h"
#include "driver/output_file.h"
#include "formats/obj.h"

namespace {

// Static rather than on the stack: the record holds 64 KiB, and nothing is
// allocated during a run.
ImageRecord g_record;
ByteSource g_input;
OutputFile g_output;

// The end of a run once the output is open. The messages must reach standard
// output before the output counts as made: if they cannot, or if an
// interrupt arrived meanwhile, what this run made is removed. A temporary
// file replaces the input only after that.
int finish(int status, OutputFile& output, std::FILE* messages) {
  if (status == 0 && (std::fflush(messages) != 0 || std::ferror(messages) != 0)) status = 1;
  if (status != 0) discard_output(output);
  if (const int signal = pending_interrupt()) {
    discard_output(output);
    end_by_interrupt(signal);
  }
  if (status == 0 && !commit_output(output)) {
    std::fprintf(messages, kCannotWriteOutputMessage, output.path);
    status = 1;
  }
  return status;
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
    // obj files carry no name: the input's base path stands in for it.
    if (source->read == obj_read) std::memcpy(record.name, path, std::strlen(path) + 1);
  }
  close_input(input);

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

  hold_interrupts();
  OutputFile& output = g_output;
  if (open_output(path, ExistingOutput::empty_it, &identity, output) != OutputOpen::opened) {
    std::fprintf(messages, kCannotOpenOutputMessage, path);
    return finish(1, output, messages);
  }
  std::fprintf(messages, kPathPairMessage, input_path, path);

  unsigned char header[kLargestHeader];
  const std::size_t header_length = target != nullptr ? target->write_header(record, header) : 0;
  const bool written = write_output(output, header, header_length, record.data,
                                    static_cast<std::size_t>(record.SIZE));
  if (!close_output(output) || !written) {
    // A part-written file would look like a good conversion: take it away.
    discard_output(output);
    std::fprintf(messages, kCannotWriteOutputMessage, path);
    return finish(1, output, messages);
  }
  return finish(0, output, messages);
}

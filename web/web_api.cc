// The converter's entry points for the web page. The page's script puts a
// file's bytes into memory and calls these; they run the very code of
// mcconv info and mcconv convert, and give back text and bytes.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/byte_source.h"
#include "driver/format_table.h"
#include "driver/output_file.h"
#include "frontend/command_line.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/output_name.h"
#include "frontend/refusal_text.h"
#include "frontend/show_image.h"

namespace {

char g_error[512];
char* g_text = nullptr;
unsigned char g_output[kLargestHeader + kDataCapacity];
char g_output_name[kOutputPathCapacity];
ImageRecord g_record;

// The line `format` makes with `argument`, without its line feed, as the
// error of the last call.
void set_error(const char* format, const char* argument = "") {
  std::snprintf(g_error, sizeof g_error, format, argument);
  g_error[std::strcspn(g_error, "\n")] = '\0';
}

// Reads the format and header values as the command line's options would
// give them; an empty text is an option not given. False, with the error
// set, where the command line would refuse them.
bool read_options(const char* from, const char* load, const char* exec, const char* attr, const char* name,
                  const FormatEntry*& format, HeaderOverrides& overrides) {
  g_error[0] = '\0';
  format = nullptr;
  if (*from != '\0' && (format = find_format_by_name(from)) == nullptr) {
    set_error(kUnknownFormat, from);
    return false;
  }
  const char* const options[][2] = {{"--load", load}, {"--exec", exec}, {"--attr", attr}, {"--name", name}};
  for (const auto& option : options) {
    if (*option[1] == '\0') continue;
    if (!take_header_option(option[0], option[1], overrides, g_error, sizeof g_error)) {
      g_error[std::strcspn(g_error, "\n")] = '\0';
      return false;
    }
  }
  if (format == find_format_by_name("bin") && !overrides.has_load) {
    set_error(kBinNeedsLoad);
    return false;
  }
  return true;
}

}  // namespace

extern "C" {

// What mcconv info (with `json`, info --json) prints for these bytes, read as
// `from` ("" to recognise them) with the header values given. Null, with
// mcconv_error() set, when the options are refused.
EMSCRIPTEN_KEEPALIVE const char* mcconv_inspect(const unsigned char* bytes, int length, const char* path,
                                                const char* from, const char* load, const char* exec,
                                                const char* attr, const char* name, int json) {
  const FormatEntry* format = nullptr;
  HeaderOverrides overrides;
  if (!read_options(from, load, exec, attr, name, format, overrides)) return nullptr;
  std::free(g_text);
  g_text = nullptr;
  std::size_t text_length = 0;
  std::FILE* out = open_memstream(&g_text, &text_length);
  ByteSource source;
  source_from_memory(source, bytes, static_cast<std::size_t>(length));
  Outcome outcome;
  show_image(path, source, format, overrides, json != 0, out, outcome);
  std::fclose(out);
  return g_text;
}

// Converts record `number` (from 1) of these bytes to `to`, as mcconv
// convert would, into mcconv_output(); its name, as mcconv convert gives it
// (with -N when the image holds `several` records), is mcconv_output_name().
// Returns the output's length, or -1 with mcconv_error() set.
EMSCRIPTEN_KEEPALIVE int mcconv_convert(const unsigned char* bytes, int length, const char* path, const char* from,
                                        int number, const char* to, const char* load, const char* exec,
                                        const char* attr, const char* name, int several) {
  const FormatEntry* format = nullptr;
  HeaderOverrides overrides;
  if (!read_options(from, load, exec, attr, name, format, overrides)) return -1;
  const FormatEntry* target = find_format_by_name(to);
  if (target == nullptr) {
    set_error(kUnknownFormat, to);
    return -1;
  }
  ByteSource source;
  source_from_memory(source, bytes, static_cast<std::size_t>(length));
  ImageReader reader;
  start_image(reader, source, format);
  RecordReport report;
  while (next_record(reader, g_record, report)) {
    if (report.refusal != Refusal::none) {
      describe_refusal(report, g_error, sizeof g_error);
      return -1;
    }
    if (report.number != number) continue;
    complete_record(*report.format, path, overrides, g_record);
    const std::size_t header = make_header(*target, report, overrides, g_record, g_output);
    const auto size = static_cast<std::size_t>(g_record.SIZE);
    std::memcpy(g_output + header, g_record.data, size);
    char suffix[16] = "";
    if (several != 0) std::snprintf(suffix, sizeof suffix, "-%d", number);
    default_output_path(path, nullptr, suffix, target->extension, g_output_name, sizeof g_output_name);
    return static_cast<int>(header + size);
  }
  std::snprintf(g_error, sizeof g_error, kNoSuchRecord, number, reader.records);
  return -1;
}

EMSCRIPTEN_KEEPALIVE const unsigned char* mcconv_output() { return g_output; }
EMSCRIPTEN_KEEPALIVE const char* mcconv_output_name() { return g_output_name; }
EMSCRIPTEN_KEEPALIVE const char* mcconv_error() { return g_error; }

}  // extern "C"

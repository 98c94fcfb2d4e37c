// The converter's entry points for the web page. The page's script puts a
// file's bytes into memory and calls these; they run the very code of
// mcconv info, convert and join, and give back text and bytes.
#include <emscripten.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "content/basic_dialects.h"
#include "formats/format_table.h"
#include "formats/record_bytes.h"
#include "frontend/content_views.h"
#include "frontend/header_edits.h"
#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/name_list.h"
#include "frontend/output_name.h"
#include "frontend/record_output.h"
#include "frontend/refusal_text.h"
#include "frontend/show_image.h"
#include "frontend/signal_options.h"
#include "frontend/tape_report.h"
#include "platform/byte_source.h"
#include "platform/output_file.h"

namespace {

char g_error[512];
char* g_text = nullptr;
unsigned char* g_output = nullptr;  // one record, or a tape image being joined
std::size_t g_output_length = 0, g_output_room = 0;
const FormatEntry* g_join_format = nullptr;
unsigned g_rate = kDefaultSampleRate;     // of the sound being made
TapeSignal g_signal = kStandardSignal;    // the sound's, as the page's machine choice makes it
RecordOutput g_records;                   // the records of the output being made
RecordOutput g_playing;                   // the sound being played, made a piece at a time
const BasicDialect* g_dialect = nullptr;  // a BASIC listing is tokenised in this one
// A recording read program by program (in the page's worker).
ImageShow g_show;
// The recording's picture and report, traced as it is read (from malloc at
// the first recording: the page may never read one).
RecordingPicture* g_picture = nullptr;
ByteSource g_recording;
std::size_t g_recording_length = 0;
char g_recording_path[kOutputPathCapacity];
char g_output_name[kOutputPathCapacity];
ImageRecord g_record;
RecordBytes g_bytes;
unsigned char g_encoding[kLongestEncoding];  // a text format's bytes of a record

// The text the next call gives back, written to the stream this returns
// (closed by the caller): the last call's text is let go.
std::size_t g_text_length = 0;
std::FILE* start_text() {
  std::free(g_text);
  g_text = nullptr;
  return open_memstream(&g_text, &g_text_length);
}

// The line `format` makes with `argument`, without its line feed, as the
// error of the last call.
void set_error(const char* format, const char* argument = "", const char* second = "") {
  std::snprintf(g_error, sizeof g_error, format, argument, second);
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
    char list[160];
    format_list(list, sizeof list);
    set_error(kUnknownFormat, from, list);
    return false;
  }
  struct Edit {
    HeaderValue value;
    const char* text;
  };
  const Edit edits[] = {
      {HeaderValue::load, load}, {HeaderValue::exec, exec}, {HeaderValue::attr, attr}, {HeaderValue::name, name}};
  for (const Edit& edit : edits) {
    if (*edit.text == '\0') continue;
    if (!take_header_value(edit.value, edit.text, overrides, g_error, sizeof g_error)) {
      g_error[std::strcspn(g_error, "\n")] = '\0';
      return false;
    }
  }
  if (format != nullptr && !format->carries_values && !overrides.has_load) {
    set_error(kBinNeedsLoad);
    return false;
  }
  return true;
}

// Appends `length` bytes to the output, growing it as needed.
bool append_output(const unsigned char* bytes, std::size_t length) {
  if (length == 0) return true;
  if (g_output_length + length > g_output_room) {
    const std::size_t room = (g_output_length + length) * 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(g_output, room));
    if (grown == nullptr) {
      set_error("%s", "out of memory");
      return false;
    }
    g_output = grown;
    g_output_room = room;
  }
  std::memcpy(g_output + g_output_length, bytes, length);
  g_output_length += length;
  return true;
}

// Converts record `number` (from 1) of these bytes to `to` and appends it
// to the output. False, with the error set, when it cannot be.
bool append_record(const unsigned char* bytes, int length, const char* path, const char* from, int number,
                   const char* load, const char* exec, const char* attr, const char* name) {
  const FormatEntry* format = nullptr;
  HeaderOverrides overrides;
  if (!read_options(from, load, exec, attr, name, format, overrides)) return false;
  ByteSource source;
  source_from_memory(source, bytes, static_cast<std::size_t>(length));
  ImageReader reader;
  start_image(reader, source, format);
  reader.state.dialect = g_dialect;
  RecordReport report;
  bool found = false, added = false;
  while (!found && next_record(reader, g_record, report)) {
    if (report.refusal != Refusal::none) {
      describe_refusal(report, g_error, sizeof g_error);
      found = true;
    } else if (report.number == number) {
      const OutputStep step = add_to_output(g_records, *report.format, path, report.kept, overrides, g_record);
      if (step == OutputStep::out_of_memory) set_error("%s", kOutOfMemory);
      if (step == OutputStep::wraps) set_error("%s", kHexWraps);
      found = true;
      added = step == OutputStep::done;
    }
  }
  end_image(reader);
  if (found) return added;
  std::snprintf(g_error, sizeof g_error, kNoSuchRecord, number, reader.records);
  return false;
}

bool append_to_output(const unsigned char* header, std::size_t header_length, const unsigned char* data,
                      std::size_t size, void*) {
  return append_output(header, header_length) && append_output(data, size);
}

// Starts an output of `target` records.
void start_records(const FormatEntry& target) {
  g_output_length = 0;
  start_output(g_records, target, g_signal, g_rate, append_to_output, nullptr);
}

// Ends the output (the sound is made now); false (the error set) when it
// cannot be.
bool finish_records() {
  const OutputStep step = finish_output(g_records, true);
  if (step == OutputStep::too_long) set_error("%s", kTooLongForWav);
  if (step == OutputStep::out_of_memory) set_error("%s", kOutOfMemory);
  return step == OutputStep::done;
}

bool take_rate(int rate) {
  g_rate = rate == 0 ? kDefaultSampleRate : static_cast<unsigned>(rate);
  if (g_rate >= kLowestSampleRate && g_rate <= kHighestSampleRate) return true;
  char text[16];
  std::snprintf(text, sizeof text, "%d", rate);
  set_error(kBadRate, text);
  return false;
}

const FormatEntry* target_named(const char* to) {
  const FormatEntry* target = find_format_by_name(to);
  if (target == nullptr) {
    char list[160];
    format_list(list, sizeof list);
    set_error(kUnknownFormat, to, list);
  }
  return target;
}

}  // namespace

extern "C" {

// One JSON object per record, as mcconv info --json prints it, with the
// values as info's text shows them ("shown") and its problem lines
// ("problems"), for these bytes read as `from` ("" to recognise them) with
// the header values given. Null, with mcconv_error() set, when the options
// are refused.
EMSCRIPTEN_KEEPALIVE const char* mcconv_inspect(const unsigned char* bytes, int length, const char* path,
                                                const char* from, const char* load, const char* exec, const char* attr,
                                                const char* name) {
  const FormatEntry* format = nullptr;
  HeaderOverrides overrides;
  if (!read_options(from, load, exec, attr, name, format, overrides)) return nullptr;
  std::FILE* out = start_text();
  ByteSource source;
  source_from_memory(source, bytes, static_cast<std::size_t>(length));
  Outcome outcome;
  show_image(path, source, format, nullptr, overrides, ShowAs::page, out, outcome);
  std::fclose(out);
  return g_text;
}

// Converts record `number` (from 1) of these bytes to `to`, as mcconv
// convert would (the sound at `rate` samples a second; 0 for 44,100), into
// mcconv_output(); its name, as mcconv convert gives it (with -N when the
// image holds `several` records), is mcconv_output_name(). Returns the
// output's length, or -1 with mcconv_error() set.
EMSCRIPTEN_KEEPALIVE int mcconv_convert(const unsigned char* bytes, int length, const char* path, const char* from,
                                        int number, const char* to, const char* load, const char* exec,
                                        const char* attr, const char* name, int several, int rate) {
  const FormatEntry* target = target_named(to);
  if (target == nullptr || !take_rate(rate)) return -1;
  start_records(*target);
  const bool added = append_record(bytes, length, path, from, number, load, exec, attr, name);
  if (!added) finish_output(g_records, false);
  if (!added || !finish_records()) return -1;
  char suffix[16] = "";
  if (several != 0) std::snprintf(suffix, sizeof suffix, "-%d", number);
  default_output_path(path, nullptr, suffix, target->extension, g_output_name, sizeof g_output_name);
  return static_cast<int>(g_output_length);
}

// Starts a tape image in `to`, as mcconv join writes it (a recording at
// `rate`, 0 for 44,100). Returns 0, or -1 with mcconv_error() set when `to`
// holds one record only.
EMSCRIPTEN_KEEPALIVE int mcconv_join_start(const char* to, int rate) {
  g_output_length = 0;
  finish_output(g_records, false);
  g_join_format = target_named(to);
  if (g_join_format == nullptr || !take_rate(rate)) return -1;
  if (g_join_format->several_records) {
    start_records(*g_join_format);
    return 0;
  }
  set_error(kJoinTargets);
  g_join_format = nullptr;
  return -1;
}

// Appends record `number` of these bytes, with its own header values, to
// the image. Returns the image's length, or -1 with mcconv_error() set.
EMSCRIPTEN_KEEPALIVE int mcconv_join_add(const unsigned char* bytes, int length, const char* path, const char* from,
                                         int number, const char* load, const char* exec, const char* attr,
                                         const char* name) {
  if (g_join_format == nullptr) return -1;
  if (!append_record(bytes, length, path, from, number, load, exec, attr, name)) return -1;
  return static_cast<int>(g_output_length);
}

// Ends the image: the recording is made now. Returns its length, or -1
// with mcconv_error() set.
EMSCRIPTEN_KEEPALIVE int mcconv_join_finish() {
  if (g_join_format == nullptr) return -1;
  if (!finish_records()) return -1;
  return static_cast<int>(g_output_length);
}

// Starts the sound of the image being joined (to "wav") for a player that
// takes it a piece at a time, in place of any sound being played: nothing
// is made yet, and other calls may come between the pieces. Returns its
// length in samples, or -1 with mcconv_error() set.
EMSCRIPTEN_KEEPALIVE double mcconv_play_start() {
  finish_output(g_playing, false);
  if (g_join_format == nullptr || !writes_sound(*g_join_format)) return -1;
  g_join_format = nullptr;
  g_playing = g_records;
  g_records = RecordOutput();
  const OutputStep step = start_sound(g_playing);
  if (step == OutputStep::done) return static_cast<double>(g_playing.samples);
  set_error("%s", step == OutputStep::too_long ? kTooLongForWav : kOutOfMemory);
  finish_output(g_playing, false);
  return -1;
}

// Makes the sound on to at least `until` samples into mcconv_output(): the
// first piece begins with the WAV header, the last may end with a pad byte.
// Returns the piece's length (0 once all is made), or -1 with
// mcconv_error() set.
EMSCRIPTEN_KEEPALIVE int mcconv_play_next(double until) {
  g_output_length = 0;
  if (g_playing.writer == nullptr) return 0;
  bool whole = false;
  const OutputStep step = continue_sound(g_playing, static_cast<std::uint64_t>(until), whole);
  if (step != OutputStep::done) set_error("%s", kOutOfMemory);
  if (whole || step != OutputStep::done) finish_output(g_playing, false);
  return step == OutputStep::done ? static_cast<int>(g_output_length) : -1;
}

// True when these bytes take long to read (a recording, which is decoded):
// the page reads those in its worker.
EMSCRIPTEN_KEEPALIVE int mcconv_reads_slowly(const unsigned char* bytes, int length) {
  ByteSource source;
  source_from_memory(source, bytes, static_cast<std::size_t>(length));
  ReadStatus why = ReadStatus::implausible;
  std::size_t kind = 0;
  const FormatEntry* format = recognise_format(source, why, kind);
  return format != nullptr && format->read_next != nullptr ? 1 : 0;
}

// Starts reading these bytes (which stay where they are until the end)
// record by record.
EMSCRIPTEN_KEEPALIVE void mcconv_recording_start(const unsigned char* bytes, int length, const char* path) {
  std::snprintf(g_recording_path, sizeof g_recording_path, "%s", path);
  g_recording_length = static_cast<std::size_t>(length);
  source_from_memory(g_recording, bytes, g_recording_length);
  start_showing(g_show, g_recording_path, g_recording, nullptr, nullptr);
  if (g_picture == nullptr) g_picture = static_cast<RecordingPicture*>(std::malloc(sizeof(RecordingPicture)));
  g_show.report_lines = g_picture != nullptr;
  if (g_picture == nullptr) return;
  g_picture->programs = 0;
  start_trace(g_picture->trace, 0);
  g_show.reader.state.trace = &g_picture->trace;
}

// The next record, as mcconv_inspect shows it, with its mzt bytes (as
// mcconv convert --to mzt writes them) in mcconv_output(), of
// mcconv_output_length() bytes (0 for a record refused). Null at the end.
EMSCRIPTEN_KEEPALIVE const char* mcconv_recording_next() {
  std::FILE* out = start_text();
  Outcome outcome;
  const bool more = show_next_record(g_show, HeaderOverrides(), ShowAs::page, out, outcome);
  std::fclose(out);
  g_output_length = 0;
  if (!more) return nullptr;
  const RecordReport& report = g_show.report;
  if (g_picture != nullptr) add_to_picture(*g_picture, report, shown_record());
  // A block without a header: its bytes alone, for "salvage".
  if (report.tape.block_only) {
    if (!append_output(shown_record().data, static_cast<std::size_t>(shown_record().SIZE))) g_output_length = 0;
    return g_text;
  }
  // A damaged program's best bytes too, for "salvage".
  if (report.refusal == Refusal::none || report.tape.salvaged) {
    g_bytes.encoding = g_encoding;
    edited_record_bytes(*report.format, written_as(*report.format), g_recording_path, report.kept, HeaderOverrides(),
                        shown_record(), g_bytes);
    if (!append_output(g_bytes.header, g_bytes.header_length) || !append_output(g_bytes.data, g_bytes.size)) {
      g_output_length = 0;
    }
  }
  return g_text;
}

// The picture of the recording read last, as SVG: its level over time with
// each program and block marked, the pulse widths, each damaged place.
EMSCRIPTEN_KEEPALIVE const char* mcconv_recording_picture() {
  std::FILE* out = start_text();
  const bool written = g_picture != nullptr && write_picture(*g_picture, g_recording_path, out);
  std::fclose(out);
  return written ? g_text : nullptr;
}

// How much of the recording has been read, in thousandths.
EMSCRIPTEN_KEEPALIVE int mcconv_recording_progress() {
  return g_recording_length == 0 ? 1000 : static_cast<int>(g_recording.taken * 1000 / g_recording_length);
}

// The name mcconv convert gives record `number` of `path` in `to` (with -N
// when the image holds `several`).
EMSCRIPTEN_KEEPALIVE const char* mcconv_name_output(const char* path, int number, int several, const char* to) {
  const FormatEntry* target = target_named(to);
  char suffix[16] = "";
  if (several != 0) std::snprintf(suffix, sizeof suffix, "-%d", number);
  g_output_name[0] = '\0';
  if (target != nullptr)
    default_output_path(path, nullptr, suffix, target->extension, g_output_name, sizeof g_output_name);
  return g_output_name;
}

// Why `text` cannot be the record's `which` ("load", "exec", "attr" or
// "name"), in the words the command line uses after the option: "" when it
// can.
EMSCRIPTEN_KEEPALIVE const char* mcconv_check_value(const char* which, const char* text) {
  struct Field {
    const char* name;
    HeaderValue value;
  };
  static const Field kFields[] = {{"load", HeaderValue::load},
                                  {"exec", HeaderValue::exec},
                                  {"attr", HeaderValue::attr},
                                  {"name", HeaderValue::name}};
  for (const Field& field : kFields) {
    if (std::strcmp(field.name, which) != 0) continue;
    const char* problem = *text != '\0' ? header_value_problem(field.value, text) : nullptr;
    return problem != nullptr ? problem : "";
  }
  return "";
}

// The formats, in the table's order, as JSON: each one's name, its title
// in a menu, and whether it holds several records (a tape image).
EMSCRIPTEN_KEEPALIVE const char* mcconv_formats() {
  std::FILE* out = start_text();
  std::size_t count = 0;
  const FormatEntry* formats = all_formats(count);
  std::fputc('[', out);
  for (std::size_t i = 0; i < count; ++i) {
    std::fprintf(out, "%s{\"name\":\"%s\",\"title\":\"%s\",\"several\":%s,\"written\":%s,\"name_width\":%zu}",
                 i == 0 ? "" : ",", formats[i].name, formats[i].title, formats[i].several_records ? "true" : "false",
                 can_write(formats[i]) ? "true" : "false", written_as(formats[i]).name_width);
  }
  std::fputs("]", out);
  std::fclose(out);
  return g_text;
}

// The machines the sound can be made for, as JSON: each one's name, its
// signal, the machines that signal is for, and whether it has a fast layout.
EMSCRIPTEN_KEEPALIVE const char* mcconv_machines() {
  std::FILE* out = start_text();
  std::size_t count = 0;
  const TapeMachine* machines = all_machines(count);
  std::fputc('[', out);
  for (std::size_t i = 0; i < count; ++i) {
    std::fprintf(out, "%s{\"name\":\"%s\",\"signal\":\"%s\",\"machines\":\"%s\",\"fast\":%s}", i == 0 ? "" : ",",
                 machines[i].name, machines[i].signal->name, machines[i].signal->machines,
                 machines[i].fast != nullptr ? "true" : "false");
  }
  std::fputs("]", out);
  std::fclose(out);
  return g_text;
}

// The sound from now on is for `machine` ("" for the default), in its fast
// layout when `fast`, as mcconv's --machine and --fast make it. Returns 0,
// or -1 with mcconv_error() set where the command line would refuse them.
// What is inside record `number` (from 1) of these bytes read as `from`:
// its BASIC listing or disassembly, or with `hex` its hex dump, as mcconv
// list prints it. Null, with mcconv_error() set, when the record cannot be
// read; a warning (a listing that stops short) is left in mcconv_error().
EMSCRIPTEN_KEEPALIVE const char* mcconv_list(const unsigned char* bytes, int length, const char* path, const char* from,
                                             int number, int hex) {
  const FormatEntry* format = nullptr;
  HeaderOverrides overrides;
  if (!read_options(from, "", "", "", "", format, overrides)) return nullptr;
  ByteSource source;
  source_from_memory(source, bytes, static_cast<std::size_t>(length));
  ImageReader reader;
  start_image(reader, source, format);
  RecordReport report;
  bool found = false;
  while (!found && next_record(reader, g_record, report)) {
    if (report.refusal != Refusal::none) {
      describe_refusal(report, g_error, sizeof g_error);
      end_image(reader);
      return nullptr;
    }
    found = report.number == number;
  }
  end_image(reader);
  if (!found) {
    std::snprintf(g_error, sizeof g_error, kNoSuchRecord, number, reader.records);
    return nullptr;
  }
  bool unknown_basic = false;
  ContentView view = content_view_of(g_record, unknown_basic);
  if (unknown_basic && hex == 0)
    std::snprintf(g_error, sizeof g_error, kUnknownBasic, static_cast<unsigned>(g_record.DTADR));
  if (hex != 0) view = ContentView::hex_dump;
  std::FILE* out = start_text();
  ContentTarget target = {out, false, path, number, g_error, sizeof g_error};
  Outcome outcome;
  show_content(g_record, view, target, outcome);
  std::fclose(out);
  return g_text;
}

// The machine whose BASIC a listing is tokenised in ("mz80k", "mz80a",
// "mz700"); -1 for another name.
EMSCRIPTEN_KEEPALIVE int mcconv_set_basic_machine(const char* machine) {
  g_dialect = find_basic_dialect(machine);
  return g_dialect != nullptr ? 0 : -1;
}

// The BASIC dialects, as JSON: each one's machine and name.
EMSCRIPTEN_KEEPALIVE const char* mcconv_basic_dialects() {
  std::FILE* out = start_text();
  std::size_t count = 0;
  const BasicDialect* dialects = all_basic_dialects(count);
  std::fputc('[', out);
  for (std::size_t i = 0; i < count; ++i) {
    std::fprintf(out, "%s{\"machine\":\"%s\",\"name\":\"%s\"}", i == 0 ? "" : ",", dialects[i].machine,
                 dialects[i].name);
  }
  std::fputc(']', out);
  std::fclose(out);
  return g_text;
}

EMSCRIPTEN_KEEPALIVE int mcconv_set_signal(const char* machine, int fast) {
  SignalChoice choice;
  choice.fast = fast != 0;
  g_error[0] = '\0';
  if (*machine != '\0' && (choice.machine = find_machine(machine)) == nullptr) {
    set_error("unknown machine '%s'", machine);  // the page offers only the table's
    return -1;
  }
  if (chosen_signal(choice, g_signal)) return 0;
  // The command line's words, without its name.
  std::snprintf(g_error, sizeof g_error, kNoFastLayout + std::strlen("mcconv: "), choice.machine->signal->machines,
                kFastSignal.machines);
  g_error[std::strcspn(g_error, "\n")] = '\0';
  return -1;
}

EMSCRIPTEN_KEEPALIVE int mcconv_output_length() { return static_cast<int>(g_output_length); }

EMSCRIPTEN_KEEPALIVE const unsigned char* mcconv_output() { return g_output; }
EMSCRIPTEN_KEEPALIVE const char* mcconv_output_name() { return g_output_name; }
EMSCRIPTEN_KEEPALIVE const char* mcconv_error() { return g_error; }

}  // extern "C"

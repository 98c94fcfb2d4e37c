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

// What a call gives back, which the page reads before its next call.
struct Reply {
  char error[512] = {};  // why the call failed, or a warning it left
  char* text = nullptr;  // from open_memstream: the last call's is let go at the next
  std::size_t text_length = 0;
  // One record, a tape image being joined, a piece of the sound being
  // played or a recording's record as mzt: what mcconv_output() gives.
  unsigned char* output = nullptr;
  std::size_t output_length = 0, output_room = 0;
  char output_name[kOutputPathCapacity] = {};
};

// The page's choices, kept from call to call.
struct Choices {
  // The sound's, as the page's machine choice makes it: an output started
  // points to it.
  TapeSignal signal = kStandardSignal;
  unsigned rate = kDefaultSampleRate;     // of a WAV file when the page gives none: the signal's own
  const BasicDialect* dialect = nullptr;  // a BASIC listing is tokenised in this one
};

// The output being made: one record converted, or a tape image joined.
struct Making {
  RecordOutput records;
  const FormatEntry* join_format = nullptr;  // while a tape image is being joined
};

// The sound being played, made a piece at a time, in the signal it began
// with: a choice made meanwhile is for the next output, not the rest of it.
struct Playing {
  RecordOutput sound;
  TapeSignal signal = kStandardSignal;
};

// A recording read program by program (in the page's worker).
struct RecordingRead {
  ImageShow show;
  // Its picture and report, traced as it is read (from malloc at the first
  // recording: the page may never read one).
  RecordingPicture* picture = nullptr;
  ByteSource source;
  std::size_t length = 0;
  char path[kOutputPathCapacity] = {};
  RecordBytes bytes = {};
  unsigned char encoding[kLongestEncoding] = {};  // a text format's bytes of a record
};

// What the page's calls keep between them. The exported functions are all
// the page can reach, so one of each lives here and each call passes on the
// parts it works on.
struct PageState {
  Reply reply;
  Choices choices;
  Making making;
  Playing playing;
  RecordingRead recording;
  ImageRecord record = {};  // the record a call reads (too large for the stack)
};

// Constant-initialised, as its parts are: nothing runs before the first call.
PageState g_page;

// The text the call gives back, written to the stream this returns (closed
// by the caller): the last call's text is let go.
std::FILE* start_text(Reply& reply) {
  std::free(reply.text);
  reply.text = nullptr;
  return open_memstream(&reply.text, &reply.text_length);
}

// The line `format` makes with `argument`, without its line feed, as the
// error of the call.
void set_error(Reply& reply, const char* format, const char* argument = "", const char* second = "") {
  std::snprintf(reply.error, sizeof reply.error, format, argument, second);
  reply.error[std::strcspn(reply.error, "\n")] = '\0';
}

// The format called `name`; null, with the error set (naming those there
// are), when none is.
const FormatEntry* format_named(const char* name, Reply& reply) {
  const FormatEntry* format = find_format_by_name(name);
  if (format == nullptr) {
    char list[160];
    format_list(list, sizeof list);
    set_error(reply, kUnknownFormat, name, list);
  }
  return format;
}

// Reads the format and header values as the command line's options would
// give them; an empty text is an option not given. False, with the error
// set, where the command line would refuse them.
bool read_options(Reply& reply, const char* from, const char* load, const char* exec, const char* attr,
                  const char* name, const FormatEntry*& format, HeaderOverrides& overrides) {
  reply.error[0] = '\0';
  format = nullptr;
  if (*from != '\0' && (format = format_named(from, reply)) == nullptr) return false;
  struct Edit {
    HeaderValue value;
    const char* text;
  };
  const Edit edits[] = {
      {HeaderValue::load, load}, {HeaderValue::exec, exec}, {HeaderValue::attr, attr}, {HeaderValue::name, name}};
  for (const Edit& edit : edits) {
    if (*edit.text == '\0') continue;
    if (!take_header_value(edit.value, edit.text, overrides, reply.error, sizeof reply.error)) {
      reply.error[std::strcspn(reply.error, "\n")] = '\0';
      return false;
    }
  }
  if (format != nullptr && !format->carries_values && !overrides.has_load) {
    set_error(reply, kBinNeedsLoad);
    return false;
  }
  return true;
}

// Appends `length` bytes to the output, growing it as needed.
bool append_output(Reply& reply, const unsigned char* bytes, std::size_t length) {
  if (length == 0) return true;
  if (reply.output_length + length > reply.output_room) {
    const std::size_t room = (reply.output_length + length) * 2;
    auto* grown = static_cast<unsigned char*>(std::realloc(reply.output, room));
    if (grown == nullptr) {
      set_error(reply, "%s", kOutOfMemory);
      return false;
    }
    reply.output = grown;
    reply.output_room = room;
  }
  std::memcpy(reply.output + reply.output_length, bytes, length);
  reply.output_length += length;
  return true;
}

// A record as the page asks for it: record `number` (from 1) of these
// bytes, read as `from`, with these header values ("" for one not given).
struct RecordAsked {
  const unsigned char* bytes;
  int length;
  const char* path;
  const char* from;
  int number;
  const char* load;
  const char* exec;
  const char* attr;
  const char* name;
};

// Reads on to record `number` (from 1), into `record` and `report`. False,
// with the error set, when a record on the way is refused or the image
// holds fewer.
bool read_to_record(ImageReader& reader, int number, ImageRecord& record, RecordReport& report, Reply& reply) {
  while (next_record(reader, record, report)) {
    if (report.refusal != Refusal::none) {
      describe_refusal(report, reply.error, sizeof reply.error);
      return false;
    }
    if (report.number == number) return true;
  }
  std::snprintf(reply.error, sizeof reply.error, kNoSuchRecord, number, reader.records);
  return false;
}

// Converts the record asked for, reading BASIC in `dialect`, and adds it
// to `records`. False, with the error set, when it cannot be.
bool append_record(const RecordAsked& asked, const BasicDialect* dialect, ImageRecord& record, RecordOutput& records,
                   Reply& reply) {
  const FormatEntry* format = nullptr;
  HeaderOverrides overrides;
  if (!read_options(reply, asked.from, asked.load, asked.exec, asked.attr, asked.name, format, overrides)) return false;
  // A name the target's characters cannot hold, refused as the command line refuses it.
  if (!name_fits_code(overrides.name, written_as(*records.target), reply.error, sizeof reply.error)) {
    reply.error[std::strcspn(reply.error, "\n")] = '\0';
    return false;
  }
  ByteSource source;
  source_from_memory(source, asked.bytes, static_cast<std::size_t>(asked.length));
  ImageReader reader;
  start_image(reader, source, format);
  reader.state.dialect = dialect;
  RecordReport report;
  bool added = false;
  if (read_to_record(reader, asked.number, record, report, reply)) {
    const OutputStep step = add_to_output(records, *report.format, asked.path, report.kept, overrides, record);
    if (step == OutputStep::out_of_memory) set_error(reply, "%s", kOutOfMemory);
    if (step == OutputStep::wraps) set_error(reply, "%s", kHexWraps);
    added = step == OutputStep::done;
  }
  end_image(reader);
  return added;
}

// The sink of every output: the reply's bytes.
bool append_to_output(const unsigned char* header, std::size_t header_length, const unsigned char* data,
                      std::size_t size, void* reply) {
  return append_output(*static_cast<Reply*>(reply), header, header_length) &&
         append_output(*static_cast<Reply*>(reply), data, size);
}

// Starts an output of `target` records into the reply's bytes, the sound
// in `signal` at `rate`.
void start_records(RecordOutput& records, const FormatEntry& target, const TapeSignal& signal, unsigned rate,
                   Reply& reply) {
  reply.output_length = 0;
  start_output(records, target, signal, rate, append_to_output, &reply);
}

// Ends the output (the sound is made now); false (the error set) when it
// cannot be.
bool finish_records(RecordOutput& records, Reply& reply) {
  const OutputStep step = finish_output(records, true);
  if (step == OutputStep::too_long) set_error(reply, "%s", kTooLongForWav);
  if (step == OutputStep::out_of_memory) set_error(reply, "%s", kOutOfMemory);
  return step == OutputStep::done;
}

// The sample rate the page asks for (0 for the signal's own, as the
// command line writes it without --rate) as `taken`; false, with the error
// set, where the command line would refuse it.
bool take_rate(int rate, const Choices& choices, unsigned& taken, Reply& reply) {
  taken = rate == 0 ? choices.rate : static_cast<unsigned>(rate);
  if (taken >= kLowestSampleRate && taken <= kHighestSampleRate) return true;
  char text[16];
  std::snprintf(text, sizeof text, "%d", rate);
  set_error(reply, kBadRate, text);
  return false;
}

// Starts reading `recording` from these bytes (which stay where they are
// until the end), its picture traced as it is read where there is room.
void start_recording(RecordingRead& recording, const unsigned char* bytes, int length, const char* path) {
  std::snprintf(recording.path, sizeof recording.path, "%s", path);
  recording.length = static_cast<std::size_t>(length);
  source_from_memory(recording.source, bytes, recording.length);
  start_showing(recording.show, recording.path, recording.source, nullptr, nullptr);
  if (recording.picture == nullptr) {
    recording.picture = static_cast<RecordingPicture*>(std::malloc(sizeof(RecordingPicture)));
  }
  recording.show.report_lines = recording.picture != nullptr;
  if (recording.picture == nullptr) return;
  recording.picture->programs = 0;
  start_trace(recording.picture->trace, 0);
  recording.show.reader.state.trace = &recording.picture->trace;
}

// The bytes of the record just shown, as the reply's output: mzt, as
// mcconv convert --to mzt writes them (none for a record refused, none at
// all when there is no room for them).
void give_shown_bytes(RecordingRead& recording, Reply& reply) {
  const RecordReport& report = recording.show.report;
  // A block without a header: its bytes alone, for "salvage".
  if (report.tape.block_only) {
    const ImageRecord& record = recording.show.record;
    if (!append_output(reply, record.data, static_cast<std::size_t>(record.SIZE))) {
      reply.output_length = 0;
    }
    return;
  }
  // A damaged program's best bytes too, for "salvage".
  if (report.refusal == Refusal::none || report.tape.salvaged) {
    RecordBytes& bytes = recording.bytes;
    bytes.encoding = recording.encoding;
    edited_record_bytes(*report.format, written_as(*report.format), recording.path, report.kept, HeaderOverrides(),
                        recording.show.record, bytes);
    if (!append_output(reply, bytes.header, bytes.header_length) || !append_output(reply, bytes.data, bytes.size)) {
      reply.output_length = 0;
    }
  }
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
  Reply& reply = g_page.reply;
  const FormatEntry* format = nullptr;
  HeaderOverrides overrides;
  if (!read_options(reply, from, load, exec, attr, name, format, overrides)) return nullptr;
  std::FILE* out = start_text(reply);
  ByteSource source;
  source_from_memory(source, bytes, static_cast<std::size_t>(length));
  Outcome outcome;
  show_image(path, source, format, nullptr, overrides, ShowAs::page, out, outcome);
  std::fclose(out);
  return reply.text;
}

// Converts record `number` (from 1) of these bytes to `to`, as mcconv
// convert would (the sound at `rate` samples a second; 0 for the signal's own), into
// mcconv_output(); its name, as mcconv convert gives it (with -N, as wide
// as `record_count`, when the image holds more than one), is mcconv_output_name(). Returns the
// output's length, or -1 with mcconv_error() set.
EMSCRIPTEN_KEEPALIVE int mcconv_convert(const unsigned char* bytes, int length, const char* path, const char* from,
                                        int number, const char* to, const char* load, const char* exec,
                                        const char* attr, const char* name, int record_count, int rate) {
  Reply& reply = g_page.reply;
  const FormatEntry* target = format_named(to, reply);
  unsigned sound_rate = 0;
  if (target == nullptr || !take_rate(rate, g_page.choices, sound_rate, reply)) return -1;
  RecordOutput& records = g_page.making.records;
  start_records(records, *target, g_page.choices.signal, sound_rate, reply);
  const RecordAsked asked = {bytes, length, path, from, number, load, exec, attr, name};
  const bool added = append_record(asked, g_page.choices.dialect, g_page.record, records, reply);
  if (!added) finish_output(records, false);
  if (!added || !finish_records(records, reply)) return -1;
  char suffix[16] = "";
  if (record_count > 1) write_number_suffix(number, record_count, suffix, sizeof suffix);
  default_output_path(path, nullptr, suffix, target->extension, reply.output_name, sizeof reply.output_name);
  return static_cast<int>(reply.output_length);
}

// Starts a tape image in `to`, as mcconv join writes it (a recording at
// `rate`, 0 for the signal's own). Returns 0, or -1 with mcconv_error() set when `to`
// holds one record only.
EMSCRIPTEN_KEEPALIVE int mcconv_join_start(const char* to, int rate) {
  Making& making = g_page.making;
  Reply& reply = g_page.reply;
  reply.output_length = 0;
  finish_output(making.records, false);
  making.join_format = format_named(to, reply);
  unsigned sound_rate = 0;
  if (making.join_format == nullptr || !take_rate(rate, g_page.choices, sound_rate, reply)) return -1;
  if (making.join_format->several_records) {
    start_records(making.records, *making.join_format, g_page.choices.signal, sound_rate, reply);
    return 0;
  }
  set_error(reply, kJoinTargets);
  making.join_format = nullptr;
  return -1;
}

// Appends record `number` of these bytes, with its own header values, to
// the image. Returns the image's length, or -1 with mcconv_error() set.
EMSCRIPTEN_KEEPALIVE int mcconv_join_add(const unsigned char* bytes, int length, const char* path, const char* from,
                                         int number, const char* load, const char* exec, const char* attr,
                                         const char* name) {
  Making& making = g_page.making;
  Reply& reply = g_page.reply;
  if (making.join_format == nullptr) return -1;
  const RecordAsked asked = {bytes, length, path, from, number, load, exec, attr, name};
  if (!append_record(asked, g_page.choices.dialect, g_page.record, making.records, reply)) return -1;
  return static_cast<int>(reply.output_length);
}

// Ends the image: the recording is made now. Returns its length, or -1
// with mcconv_error() set.
EMSCRIPTEN_KEEPALIVE int mcconv_join_finish() {
  Making& making = g_page.making;
  Reply& reply = g_page.reply;
  if (making.join_format == nullptr) return -1;
  if (!finish_records(making.records, reply)) return -1;
  return static_cast<int>(reply.output_length);
}

// Starts the sound of the image being joined (to "wav") for a player that
// takes it a piece at a time, in place of any sound being played: nothing
// is made yet, and other calls may come between the pieces. Returns its
// length in samples, or -1 with mcconv_error() set.
EMSCRIPTEN_KEEPALIVE double mcconv_play_start() {
  Making& making = g_page.making;
  RecordOutput& playing = g_page.playing.sound;
  finish_output(playing, false);
  if (making.join_format == nullptr || !writes_sound(*making.join_format)) return -1;
  making.join_format = nullptr;
  playing = making.records;
  making.records = RecordOutput();
  g_page.playing.signal = *playing.signal;
  playing.signal = &g_page.playing.signal;
  const OutputStep step = start_sound(playing);
  if (step == OutputStep::done) return static_cast<double>(playing.samples);
  set_error(g_page.reply, "%s", step == OutputStep::too_long ? kTooLongForWav : kOutOfMemory);
  finish_output(playing, false);
  return -1;
}

// Makes the sound on to at least `until` samples into mcconv_output(): the
// first piece begins with the WAV header, the last may end with a pad byte.
// Returns the piece's length (0 once all is made), or -1 with
// mcconv_error() set.
EMSCRIPTEN_KEEPALIVE int mcconv_play_next(double until) {
  RecordOutput& playing = g_page.playing.sound;
  Reply& reply = g_page.reply;
  reply.output_length = 0;
  if (playing.writer == nullptr) return 0;
  bool whole = false;
  const OutputStep step = continue_sound(playing, static_cast<std::uint64_t>(until), whole);
  if (step != OutputStep::done) set_error(reply, "%s", kOutOfMemory);
  if (whole || step != OutputStep::done) finish_output(playing, false);
  return step == OutputStep::done ? static_cast<int>(reply.output_length) : -1;
}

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
  start_recording(g_page.recording, bytes, length, path);
}

// The next record, as mcconv_inspect shows it, with its mzt bytes (as
// mcconv convert --to mzt writes them) in mcconv_output(), of
// mcconv_output_length() bytes (0 for a record refused). Null at the end.
EMSCRIPTEN_KEEPALIVE const char* mcconv_recording_next() {
  RecordingRead& recording = g_page.recording;
  Reply& reply = g_page.reply;
  std::FILE* out = start_text(reply);
  Outcome outcome;
  const bool more = show_next_record(recording.show, HeaderOverrides(), ShowAs::page, out, outcome);
  std::fclose(out);
  reply.output_length = 0;
  if (!more) return nullptr;
  if (recording.picture != nullptr) add_to_picture(*recording.picture, recording.show.report, recording.show.record);
  give_shown_bytes(recording, reply);
  return reply.text;
}

// The picture of the recording read last, as SVG: its level over time with
// each program and block marked, the pulse widths, each damaged place.
EMSCRIPTEN_KEEPALIVE const char* mcconv_recording_picture() {
  const RecordingRead& recording = g_page.recording;
  std::FILE* out = start_text(g_page.reply);
  const bool written = recording.picture != nullptr && write_picture(*recording.picture, recording.path, out);
  std::fclose(out);
  return written ? g_page.reply.text : nullptr;
}

// How much of the recording has been read, in thousandths.
EMSCRIPTEN_KEEPALIVE int mcconv_recording_progress() {
  const RecordingRead& recording = g_page.recording;
  return recording.length == 0 ? 1000 : static_cast<int>(recording.source.taken * 1000 / recording.length);
}

// The name mcconv convert gives record `number` of `path` in `to` (with -N,
// as wide as `record_count`, when the image holds more than one).
EMSCRIPTEN_KEEPALIVE const char* mcconv_name_output(const char* path, int number, int record_count, const char* to) {
  Reply& reply = g_page.reply;
  const FormatEntry* target = format_named(to, reply);
  char suffix[16] = "";
  if (record_count > 1) write_number_suffix(number, record_count, suffix, sizeof suffix);
  reply.output_name[0] = '\0';
  if (target != nullptr)
    default_output_path(path, nullptr, suffix, target->extension, reply.output_name, sizeof reply.output_name);
  return reply.output_name;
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
// in a menu, whether it holds several records (a tape image), whether it
// is written, its name field's width, and whether it is the sound (a WAV
// or a pulse file).
EMSCRIPTEN_KEEPALIVE const char* mcconv_formats() {
  std::FILE* out = start_text(g_page.reply);
  std::size_t count = 0;
  const FormatEntry* formats = all_formats(count);
  std::fputc('[', out);
  for (std::size_t i = 0; i < count; ++i) {
    std::fprintf(out,
                 "%s{\"name\":\"%s\",\"title\":\"%s\",\"several\":%s,\"written\":%s,\"name_width\":%zu,"
                 "\"sound\":%s}",
                 i == 0 ? "" : ",", formats[i].name, formats[i].title, formats[i].several_records ? "true" : "false",
                 can_write(formats[i]) ? "true" : "false", written_as(formats[i]).name_width,
                 writes_sound(formats[i]) ? "true" : "false");
  }
  std::fputs("]", out);
  std::fclose(out);
  return g_page.reply.text;
}

// A machine's turbo signals, as JSON: each one's speed (what --turbo
// takes), its name and the machines our loader runs on at that speed.
void write_turbo_signals(const TapeMachine& machine, std::FILE* out) {
  std::fputc('[', out);
  const char* comma = "";
  for (const TapeSignal* turbo : machine.turbo) {
    if (turbo == nullptr) continue;
    std::fprintf(out, "%s{\"speed\":%u,\"signal\":\"%s\",\"machines\":\"%s\"}", comma, turbo->turbo->speed, turbo->name,
                 turbo->machines);
    comma = ",";
  }
  std::fputc(']', out);
}

// The machines the sound can be made for, as JSON: each one's name, its
// signal, the machines that signal is for, whether it has a fast layout,
// and its turbo signals.
EMSCRIPTEN_KEEPALIVE const char* mcconv_machines() {
  std::FILE* out = start_text(g_page.reply);
  std::size_t count = 0;
  const TapeMachine* machines = all_machines(count);
  std::fputc('[', out);
  for (std::size_t i = 0; i < count; ++i) {
    std::fprintf(out,
                 "%s{\"name\":\"%s\",\"signal\":\"%s\",\"machines\":\"%s\",\"fast\":%s,\"turbo\":", i == 0 ? "" : ",",
                 machines[i].name, machines[i].signal->name, machines[i].signal->machines,
                 machines[i].fast != nullptr ? "true" : "false");
    write_turbo_signals(machines[i], out);
    std::fputc('}', out);
  }
  std::fputs("]", out);
  std::fclose(out);
  return g_page.reply.text;
}

// What is inside record `number` (from 1) of these bytes read as `from`:
// its BASIC listing or disassembly, or with `hex` its hex dump, as mcconv
// list prints it. Null, with mcconv_error() set, when the record cannot be
// read; a warning (a listing that stops short) is left in mcconv_error().
EMSCRIPTEN_KEEPALIVE const char* mcconv_list(const unsigned char* bytes, int length, const char* path, const char* from,
                                             int number, int hex) {
  Reply& reply = g_page.reply;
  ImageRecord& record = g_page.record;
  const FormatEntry* format = nullptr;
  HeaderOverrides overrides;
  if (!read_options(reply, from, "", "", "", "", format, overrides)) return nullptr;
  ByteSource source;
  source_from_memory(source, bytes, static_cast<std::size_t>(length));
  ImageReader reader;
  start_image(reader, source, format);
  RecordReport report;
  const bool found = read_to_record(reader, number, record, report, reply);
  end_image(reader);
  if (!found) return nullptr;
  bool unknown_basic = false;
  ContentView view = content_view_of(record, unknown_basic);
  if (unknown_basic && hex == 0)
    std::snprintf(reply.error, sizeof reply.error, kUnknownBasic, static_cast<unsigned>(record.DTADR));
  if (hex != 0) view = ContentView::hex_dump;
  std::FILE* out = start_text(reply);
  ContentTarget target = {out, false, path, number, reply.error, sizeof reply.error, report.format->name_code};
  Outcome outcome;
  show_content(record, view, target, outcome);
  std::fclose(out);
  return reply.text;
}

// The machine whose BASIC a listing is tokenised in ("mz80k", "mz80a",
// "mz700"); -1 for another name.
EMSCRIPTEN_KEEPALIVE int mcconv_set_basic_machine(const char* machine) {
  Choices& choices = g_page.choices;
  choices.dialect = find_basic_dialect(machine);
  return choices.dialect != nullptr ? 0 : -1;
}

// The BASIC dialects, as JSON: each one's machine and name.
EMSCRIPTEN_KEEPALIVE const char* mcconv_basic_dialects() {
  std::FILE* out = start_text(g_page.reply);
  std::size_t count = 0;
  const BasicDialect* dialects = all_basic_dialects(count);
  std::fputc('[', out);
  for (std::size_t i = 0; i < count; ++i) {
    std::fprintf(out, "%s{\"machine\":\"%s\",\"name\":\"%s\"}", i == 0 ? "" : ",", dialects[i].machine,
                 dialects[i].name);
  }
  std::fputc(']', out);
  std::fclose(out);
  return g_page.reply.text;
}

// The sound from now on is for `machine` ("" for the default), in its fast
// layout when `fast`, each pulse's low half first when `inverted`, at
// `turbo` times the speed after our loader (0: not), as mcconv's
// --machine, --fast, --invert and --turbo make it. Returns the rate a WAV
// file is written at when the page gives none (the signal's own), or -1
// with mcconv_error() set where the command line would refuse them.
EMSCRIPTEN_KEEPALIVE int mcconv_set_signal(const char* machine, int fast, int inverted, int turbo) {
  Reply& reply = g_page.reply;
  SignalChoice choice;
  choice.fast = fast != 0;
  choice.inverted = inverted != 0;
  choice.turbo = static_cast<unsigned>(turbo);
  reply.error[0] = '\0';
  if (*machine != '\0' && (choice.machine = find_machine(machine)) == nullptr) {
    set_error(reply, "unknown machine '%s'", machine);  // the page offers only the table's
    return -1;
  }
  // The command line's words, without its name.
  const std::size_t name = std::strlen("mcconv: ");
  char speed[16], message[sizeof reply.error];
  std::snprintf(speed, sizeof speed, "%d", turbo);
  std::snprintf(message, sizeof message, kBadTurbo, speed);
  if ((turbo == 0 || turbo == 2 || turbo == 3) && turbo_choice_fits(choice, message, sizeof message)) {
    if (chosen_signal(choice, g_page.choices.signal)) {
      g_page.choices.rate = default_sample_rate(choice);
      return static_cast<int>(g_page.choices.rate);
    }
    std::snprintf(message, sizeof message, kNoFastLayout, choice.machine->signal->machines, kFastSignal.machines);
  }
  set_error(reply, "%s", message + name);
  return -1;
}

EMSCRIPTEN_KEEPALIVE int mcconv_output_length() { return static_cast<int>(g_page.reply.output_length); }

EMSCRIPTEN_KEEPALIVE const unsigned char* mcconv_output() { return g_page.reply.output; }
EMSCRIPTEN_KEEPALIVE const char* mcconv_output_name() { return g_page.reply.output_name; }
EMSCRIPTEN_KEEPALIVE const char* mcconv_error() { return g_page.reply.error; }

}  // extern "C"

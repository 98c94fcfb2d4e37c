// info's output for one input.
#include "frontend/show_image.h"

#include <cstring>
#include <initializer_list>

#include "frontend/image_reader.h"
#include "frontend/json_text.h"
#include "frontend/messages.h"
#include "frontend/named_input.h"
#include "frontend/record_text.h"
#include "frontend/refusal_text.h"
#include "frontend/tape_report.h"
#include "platform/plain_new.h"
#include "tape/signal_table.h"

namespace {

// Shows an input's records one after another as text lines, JSON objects or the web page's larger
// objects. start_showing prepares the reader inside an ImageShow, show_next_record reads one
// record into it and prints it, and end_image must close the reader once the caller is done. A
// refused record becomes a reason and ends its call early. An accepted one first has its values
// completed and overridden, then its notes gathered, and is then written in the chosen form.
// Failures and warnings build up in the caller's Outcome.
constexpr std::size_t kHexViewBytes = 32;

// Entry i of `lines` and of `note` belong together. Three entries are enough because find_problems
// adds at most one line each for a short block, a recording and trailing bytes; a fourth kind
// needs both arrays enlarged.
struct Problems {
  char lines[3][128];
  bool note[3] = {};  // how a recording's program was read: a note, not a problem
  int count = 0;
};

// The notes info prints below a record's line.
void find_problems(const RecordReport& report, const ImageRecord& record, Problems& problems) {
  // SIZE as it stands after complete_record and apply_overrides: with 200 bytes present and a SIZE
  // of 00F5h, the line tells of 200 against 245.
  const auto size = static_cast<unsigned>(record.SIZE);
  if (report.present < size) {
    std::snprintf(problems.lines[problems.count++], sizeof problems.lines[0], kInfoShortBlock, report.present, size);
  }
  if (report.tape.present) {
    char at[32];
    time_in_recording(report.tape.at_us, at, sizeof at);
    // Set before `count` moves on in the next line, so that the flag lands on the same entry as
    // the text.
    problems.note[problems.count] = true;
    char* line = problems.lines[problems.count++];
    const int used = std::snprintf(line, sizeof problems.lines[0], kInfoFromTape, at,
                                   block_read_text(report.tape.header), block_read_text(report.tape.data));
    // The length wanted, which can exceed the 128 bytes of a line; each addition below therefore
    // checks it first. An error counts as nothing written.
    std::size_t length = used > 0 ? static_cast<std::size_t>(used) : 0;
    if (report.tape.signal != nullptr && length < sizeof problems.lines[0]) {
      char name[64];
      bool speed_told = false;
      signal_text(report.tape, name, sizeof name, speed_told);
      // The two formats take different arguments: the speed is passed only where signal_text said
      // it is worth telling.
      const int more =
          speed_told
              ? std::snprintf(line + length, sizeof problems.lines[0] - length, kInfoSignal, name, report.tape.speed)
              : std::snprintf(line + length, sizeof problems.lines[0] - length, kInfoCustomSignal, name);
      // May go past the line's end when the text was cut. The channel test then fails, which keeps
      // the subtraction of `length` from wrapping round.
      if (more > 0) length += static_cast<std::size_t>(more);
    }
    // Of a recording of several channels, the one the signal was found in.
    if (report.tape.channels > 1 && length < sizeof problems.lines[0]) {
      std::snprintf(line + length, sizeof problems.lines[0] - length, kInfoChannel, report.tape.channel,
                    report.tape.channels);
    }
  }
  if (report.trailing > 0) {
    std::snprintf(problems.lines[problems.count++], sizeof problems.lines[0], kInfoTrailing,
                  static_cast<unsigned long long>(report.trailing));
  }
}

void write_text(const char* path, const ImageShow& show, const Problems& problems, std::FILE* out) {
  const RecordReport& report = show.report;
  std::fputs(path, out);
  if (show.several) std::fprintf(out, ": record %d", report.number);
  std::fputs(": ", out);
  write_values_text(out, show.record, report);
  std::fputc('\n', out);
  for (int i = 0; i < problems.count; ++i) std::fprintf(out, kInfoProblem, problems.lines[i]);
  // The trace is null here unless the caller set report_lines, since show_next_record clears it.
  if (report.trace != nullptr) write_program_report(report, out);
}

void write_json_text(std::FILE* out, const char* text) {
  write_json_string(out, text, std::strlen(text), JsonText::utf8);
}

// The page's object: info's JSON, the values as the text line shows them,
// and the problem lines.
void write_page_json(const char* path, const ImageShow& show, const Problems& problems, std::FILE* out) {
  const RecordReport& report = show.report;
  const ImageRecord& record = show.record;
  // The object stays open, so what is added from here on must start with a comma, and the last
  // line of this function closes it.
  open_record_json(out, path, record, report);
  if (report.trace != nullptr) write_program_report_json(report, out);
  std::fprintf(
      out, ",\"shown\":{\"format\":\"%s\",\"attr\":\"%02X\",\"dtadr\":\"%04X\",\"exadr\":\"%04X\",\"size\":\"%04X\"",
      format_name(*report.format), static_cast<unsigned>(record.ATTR), static_cast<unsigned>(record.DTADR),
      static_cast<unsigned>(record.EXADR), static_cast<unsigned>(record.SIZE));
  // Stays empty for a format without names, so the page finds a "name" member either way.
  char name[kQuotedNameCapacity] = "";
  if (carries_name(report)) quoted_name(record, report, name);
  std::fputs(",\"name\":", out);
  write_json_text(out, name);
  // Problems, and apart from them the notes of how a program was read.
  for (const bool notes : {false, true}) {
    // The first round closes "shown" and opens "problems", the second closes that and opens
    // "notes", which the start of "hex" closes. Both arrays are written even when empty.
    std::fputs(notes ? "],\"notes\":[" : "},\"problems\":[", out);
    bool first = true;
    for (int i = 0; i < problems.count; ++i) {
      if (problems.note[i] != notes) continue;
      if (!first) std::fputc(',', out);
      first = false;
      write_json_text(out, problems.lines[i]);
    }
  }
  // The start of the data block, 16 bytes a line, each line after its
  // address: what is loaded where.
  std::fputs("],\"hex\":[", out);
  const auto size = static_cast<std::size_t>(record.SIZE);
  const std::size_t shown_bytes = size < kHexViewBytes ? size : kHexViewBytes;
  for (std::size_t line = 0; line < shown_bytes; line += 16) {
    // An address and a space take 5 characters, 16 bytes take 48, and the terminator makes 54 of
    // the 56.
    char text[8 + 3 * 16];
    // Addresses wrap at 64 KiB as 16-bit ones do: a block at FFF8h has its second line at 0008.
    int used = std::snprintf(text, sizeof text, "%04X ", static_cast<unsigned>((record.DTADR + line) & 0xFFFF));
    // The last line may be short: a SIZE of 20 gives one line of 16 bytes and one of 4.
    for (std::size_t i = line; i < shown_bytes && i < line + 16; ++i) {
      used += std::snprintf(text + used, sizeof text - static_cast<std::size_t>(used), " %02X", record.data[i]);
    }
    if (line > 0) std::fputc(',', out);
    write_json_text(out, text);
  }
  std::fputs("]}\n", out);
}

}  // namespace

// Only the pointer to `file` is kept, so the name must outlive the show. report_lines is left as
// the caller set it.
void start_showing(ImageShow& show, const char* file, ByteSource& input, const FormatEntry* from,
                   const TapeSignal* family, unsigned channel) {
  show.file = file;
  show.several = false;
  start_image(show.reader, input, from, family, channel, file);
}

// Returns true for a refused record too, so the caller's loop goes on to the next; false comes
// only from next_record finding nothing more.
bool show_next_record(ImageShow& show, const HeaderOverrides& overrides, ShowAs form, std::FILE* out,
                      Outcome& outcome) {
  RecordReport& report = show.report;
  ImageRecord& record = show.record;
  if (!next_record(show.reader, record, report)) return false;
  // Done before anything looks at the trace, so each later test for null also answers whether a
  // report was asked for.
  if (!show.report_lines) report.trace = nullptr;
  const char* path = input_name(show.file);
  // Once true it stays true: of two records the last has no more after it, yet is numbered like
  // the first.
  show.several = show.several || report.more;
  if (report.refusal != Refusal::none) {
    char reason[256];
    describe_refusal(report, reason, sizeof reason);
    // A loader's next block, read right, is listed: the recording holds it
    // as it should. Any other refusal is an error.
    const bool listed = report.refusal == Refusal::headerless_block && report.tape.checksum_right;
    // With a trace the same line is printed further down, ahead of the report, so it is left out
    // here to appear once.
    if (listed && form == ShowAs::text && report.trace == nullptr) std::fprintf(out, "%s: %s\n", path, reason);
    if (!listed) {
      report_problem(path, reason);
      outcome.failed();
    }
    // The page says what to do in its own words: it has no options.
    if (form == ShowAs::page && report.refusal == Refusal::not_machine_code && report.length != 0) {
      // Changed only after report_problem, so standard error keeps the general wording and just
      // the page's JSON gets this one. An empty file keeps its own reason.
      std::snprintf(reason, sizeof reason, "%s", kNotMachineCodeInPage);
    }
    if (form != ShowAs::text) write_refused_json(out, path, report, reason);
    // A report says what it can of a program it could not read.
    if (form == ShowAs::text && report.trace != nullptr) {
      std::fprintf(out, "%s: %s\n", path, reason);
      write_program_report(report, out);
    }
    return true;
  }
  // complete_record goes first so that what apply_overrides writes stands, and both precede the
  // size check, which must see the final SIZE.
  complete_record(*report.format, show.file, overrides, record);
  apply_overrides(overrides, report.format->name_code, record);
  if (report.present < static_cast<std::size_t>(record.SIZE)) outcome.warned();
  Problems problems;
  find_problems(report, record, problems);
  switch (form) {
    case ShowAs::text: write_text(path, show, problems, out); break;
    // The null error selects the accepted record's object. The gathered problem lines are not
    // passed on, though a short block has already set the warning status.
    case ShowAs::json: write_record_json(out, path, record, report, nullptr); break;
    case ShowAs::page: write_page_json(path, show, problems, out); break;
  }
  return true;
}

void show_image(const char* file, ByteSource& input, const FormatEntry* from, const TapeSignal* family,
                const HeaderOverrides& overrides, ShowAs form, std::FILE* out, Outcome& outcome) {
  // Allocated because the record inside is too large for the stack; want of memory comes back as
  // null and is reported as a failure.
  ImageShow* show = plain_new<ImageShow>();
  if (show == nullptr) {
    report_problem(input_name(file), kOutOfMemory);
    outcome.failed();
    return;
  }
  start_showing(*show, file, input, from, family);
  while (show_next_record(*show, overrides, form, out, outcome)) {}
  // The reader lives inside `show`, so it must be ended before the memory goes.
  end_image(show->reader);
  plain_delete(show);
}

void show_unreadable(const char* path, const char* reason, std::FILE* out) {
  // An empty report stands for the record never read. Nothing goes to standard error and no
  // Outcome changes here; that is left to the caller.
  write_refused_json(out, path, RecordReport(), reason);
}

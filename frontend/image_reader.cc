// Records of an image, one after another, with the reasons for a refusal.
#include "frontend/image_reader.h"

#include <cstring>

namespace {

// The reader's status and its refusal share their numbers. A status put
// into the reader's list before its last, and not into Refusal's, fails
// here; one added after the last goes into Refusal's after bad_hex.
static_assert(static_cast<int>(Refusal::not_machine_code) == static_cast<int>(ReadStatus::implausible));
static_assert(static_cast<int>(Refusal::bad_hex) == static_cast<int>(ReadStatus::bad_hex));
static_assert(static_cast<int>(Refusal::header_seen) == static_cast<int>(ReadStatus::header_seen));

Refusal refusal_of(ReadStatus status) { return static_cast<Refusal>(status); }

// The name as the machine's monitor shows it: the field up to its first
// carriage return or NUL, trailing spaces dropped ("RAM CHECK", where the
// six commands take the first word, "RAM").
void take_machine_name(const FormatEntry& format, const unsigned char* header, ImageRecord& record) {
  if (format.name_width == 0) return;
  const unsigned char* field = header + format.name_at;
  std::size_t length = 0;
  while (length < format.name_width && field[length] != '\r' && field[length] != '\0') ++length;
  while (length > 0 && field[length - 1] == ' ') --length;
  std::memcpy(record.name, field, length);
  record.name[length] = '\0';
}

// Recognises the input's format at its first record. Returns false, with
// the refusal in `report`, when none is.
bool recognise_input(ImageReader& reader, RecordReport& report) {
  const ByteSource& input = *reader.input;
  ReadStatus why = ReadStatus::implausible;
  std::size_t kind = 0;
  reader.format = recognise_format(*reader.input, why, kind, &report.seen, reader.file_name);
  report.kind = kind;
  if (reader.format != nullptr) {
    report.seen = nullptr;  // what a format before it saw: not the input's
    return true;
  }
  report.refusal = input.error != 0 ? Refusal::cannot_read : refusal_of(why);
  report.error = input.error;
  report.length = static_cast<std::uint64_t>(input.end - input.next);
  return false;
}

// Read as a format with nothing to recognise it by (a raw binary), a start
// that another format takes for its header, or sees one in, is that header
// kept as program bytes: `seen` says whose, for a warning.
void look_for_header(ImageReader& reader, RecordReport& report) {
  const FormatEntry& format = *reader.format;
  if (format.recognise != nullptr || format.read == nullptr || reader.records != 1) return;
  ReadStatus why = ReadStatus::implausible;
  std::size_t kind = 0;
  const FormatEntry* seen = nullptr;
  const FormatEntry* recognised = recognise_format(*reader.input, why, kind, &seen);
  if (recognised == nullptr && why == ReadStatus::header_seen) recognised = seen;
  if (recognised != nullptr && recognised->header_size > 0) report.seen = recognised;
}

// What the format's reader said of the record, into `report`.
void take_result(const ReadResult& result, const ByteSource& input, const LevelTrace* trace, RecordReport& report) {
  report.refusal = refusal_of(result.status);
  report.present = result.length;
  report.tape = result.tape;
  report.listing = result.listing;
  report.filled = result.filled;
  if (result.tape.present) report.trace = trace;
  if (report.refusal == Refusal::too_short || report.refusal == Refusal::bad_recording) report.length = result.length;
  if (report.refusal == Refusal::wrong_marker) std::memcpy(report.marker, input.next, 3);
  if (input.error != 0) {
    report.refusal = Refusal::cannot_read;
    report.error = input.error;
  } else if (input.changed) {
    // Whatever the reader made of the bytes that came (a recording or a
    // block cut short), they are not the file's.
    report.refusal = Refusal::input_changed;
  }
}

// Once the last record is read: an input that changed after it (found out
// by looking past it) is a refusal of its own, of no record.
bool tell_of_change(ImageReader& reader, RecordReport& report) {
  if (!reader.input->changed || reader.change_told) return false;
  report = RecordReport();
  report.refusal = Refusal::input_changed;
  reader.change_told = true;
  return true;
}

void expect_another(ImageReader& reader, RecordReport& report) {
  report.more = true;
  reader.done = false;
}

// Refuses a block too large or empty, and reduces the record to the header
// widths.
void check_size(ImageRecord& record, bool salvaged, RecordReport& report) {
  // Only a block of exactly 65,536 bytes or more reduces to 0 from a count;
  // the binary headers cannot declare one.
  if (record.SIZE >= static_cast<std::int32_t>(kDataCapacity)) report.refusal = Refusal::block_too_large;
  reduce_to_header_widths(record);
  if (report.refusal == Refusal::none && record.SIZE == 0) report.refusal = Refusal::empty_block;
  if (report.present > static_cast<std::size_t>(record.SIZE)) report.present = static_cast<std::size_t>(record.SIZE);
  if (salvaged && record.SIZE == 0) report.tape.salvaged = report.tape.block_only = false;
}

// After a record read whole: whether another follows, or what trails it.
void look_past(ImageReader& reader, const ImageRecord& record, RecordReport& report) {
  const FormatEntry& format = *reader.format;
  ByteSource& input = *reader.input;
  // A short block used up the input: nothing can follow it.
  if (report.present == static_cast<std::size_t>(record.SIZE) && record_follows(format, input, reader.state)) {
    expect_another(reader, report);
  } else if (format.read_next == nullptr) {  // after a recording's last program, only its sound
    report.trailing = source_count_rest(input);
    // CP/M and the tools of its day stored files in blocks of 128 bytes.
    report.trailing_pad = report.trailing < 128 && input.taken % 128 == 0;
  }
}

}  // namespace

void start_image(ImageReader& reader, ByteSource& input, const FormatEntry* format, const TapeSignal* family,
                 unsigned channel, const char* file_name) {
  end_image(reader);
  reader.file_name = file_name;
  reader.state.family = family;
  reader.state.channel = channel;
  reader.input = &input;
  reader.format = format;
  reader.records = 0;
  reader.done = false;
  reader.change_told = false;
}

void end_image(ImageReader& reader) { end_reading(reader.state); }

bool next_record(ImageReader& reader, ImageRecord& record, RecordReport& report) {
  if (reader.done) return tell_of_change(reader, report);
  report = RecordReport();
  report.number = ++reader.records;
  record.SIZE = 0;
  reader.done = true;  // until a record says that another follows
  if (reader.records > kRecordLimit) {
    report.refusal = Refusal::too_many_records;
    return true;
  }
  if (reader.format == nullptr) {
    if (!recognise_input(reader, report)) return true;
  } else {
    look_for_header(reader, report);
  }
  report.format = reader.format;
  const FormatEntry& format = *reader.format;
  ByteSource& input = *reader.input;
  const std::size_t fixed = format.header_size;
  unsigned char header[kLargestHeader];
  const bool whole_header = fixed > 0 && source_ensure(input, fixed) >= fixed;
  if (whole_header) std::memcpy(header, input.next, fixed);
  const ReadResult result =
      format.read_next != nullptr ? format.read_next(input, record, reader.state) : format.read(input, record);
  take_result(result, input, reader.state.trace, report);
  // Nothing after it is the file's either.
  if (report.refusal == Refusal::input_changed) return reader.change_told = true;
  // A damaged block salvaged: its record is made as any other, and stays
  // refused unless the caller asks for what could be saved.
  const bool salvaged = (report.refusal == Refusal::data_damaged && result.tape.salvaged) || result.tape.block_only;
  if (report.refusal != Refusal::none) {
    // A recording goes on after a damaged program.
    if (result.goes_on && record_follows(format, input, reader.state)) expect_another(reader, report);
    if (!salvaged) return true;
  }
  check_size(record, salvaged, report);
  if (report.refusal != Refusal::none && !report.tape.salvaged && !report.tape.block_only) return true;
  const unsigned char* as_read = result.own_header != nullptr ? result.own_header : whole_header ? header : nullptr;
  if (as_read != nullptr) {
    const FormatEntry& header_format = written_as(format);
    take_machine_name(header_format, as_read, record);
    keep_header(header_format, as_read, record, report.kept);
  }
  if (!salvaged) look_past(reader, record, report);
  return true;
}

RecordsLeft count_remaining_records(ImageReader& reader, ImageRecord& scratch) {
  RecordsLeft left;
  RecordReport report;
  while (next_record(reader, scratch, report)) {
    left.whole += report.refusal == Refusal::none;
    if (report.refusal == Refusal::cut_short) left.cut = report;
  }
  left.changed = reader.change_told;
  return left;
}

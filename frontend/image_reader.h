// Reading an input record by record. A tape image holds several records back
// to back, each with its own header: another record follows wherever the
// bytes after a data block look like one of the image's format (the format
// table says which formats hold several records and how they look).
#ifndef FRONTEND_IMAGE_READER_H_
#define FRONTEND_IMAGE_READER_H_

#include <cstddef>
#include <cstdint>

#include "formats/format_table.h"
#include "formats/image_record.h"
#include "formats/record_bytes.h"
#include "platform/byte_source.h"

// At most this many records are read from one image: enough for any tape,
// and a bound on the work a hostile file can ask for.
constexpr int kRecordLimit = 65536;

// Why a record was refused. The reader's reasons come first, in the order
// of ReadStatus, so that each is the reader's status of the same number
// (accepted is none, implausible not_machine_code); the front end's own
// follow them.
enum class Refusal : unsigned char {
  none,
  too_short,         // fewer bytes than the format's header (`length` bytes)
  wrong_marker,      // p6 marker bytes other than 0xD3 0xD3 0xD3 (`marker`)
  no_sos_line,       // obj without "_SOS" at its start
  too_few_numbers,   // obj "_SOS" line without three numbers
  not_machine_code,  // no format recognised (`length` bytes)
  basic_tape,        // a PC-6001 BASIC tape, not machine code
  rf64_recording,    // an RF64 or BW64 WAV file, not read
  rifx_recording,    // a RIFX (big-endian) WAV file, not read
  compressed_sound,  // an MP3, Ogg or FLAC file (`kind`: which), to be decoded to WAV first
  bad_recording,     // a WAV header that makes no sense (`length`: the WavProblem)
  no_tape_signal,    // a recording without any program
  cut_short,         // a recording that ends inside a program
  header_damaged,    // a program whose header block is damaged in both copies
  data_damaged,      // a program whose data block is damaged in both copies
  no_data_block,     // a program with a header and no data block
  only_end,          // a program the recording began inside
  headerless_block,  // a data block after a program, without a header of its own
  turbo_unread,      // our turbo loader's record, and no program found after it
  bad_listing,       // a BASIC listing with a line that cannot be stored (`listing`)
  bad_hex,           // an Intel HEX line that cannot be read (`listing`)
  header_seen,       // guessing: a start that reads as `seen`'s header, short of a sign (`kind`)
  // The front end's own.
  cannot_read,       // a read failed (`error`)
  empty_block,       // a declared size of 0, or no data at all
  block_too_large,   // 65,536 data bytes or more
  too_many_records,  // beyond kRecordLimit
  input_changed,     // the input ended before the size it had when opened: it changed while it was read
};

struct RecordReport {
  const FormatEntry* format = nullptr;  // the format read, null when none was recognised
  int number = 0;                       // counting from 1
  Refusal refusal = Refusal::none;
  std::uint64_t length = 0;             // not_machine_code, too_short: the bytes there were
  unsigned char marker[3] = {0, 0, 0};  // wrong_marker: the bytes found
  int error = 0;                        // cannot_read: errno
  std::size_t kind = 0;                 // compressed_sound: the OtherWav
  std::size_t present = 0;              // data bytes the input held, at most SIZE
  std::uint64_t trailing = 0;           // bytes after the record when it is the last
  bool trailing_pad = false;            // and they only pad the input to a multiple of 128 bytes
  bool more = false;                    // another record follows
  TapeNotes tape;                       // where a recording's program was, and how it was read
  const LevelTrace* trace = nullptr;    // a report's: the recording's level so far
  // The header exactly as it was in the input, for the formats whose header
  // has a fixed size; nothing kept for the others.
  KeptHeader kept;
  ListingRefusal listing;  // bad_listing, bad_hex: the line and why
  std::size_t filled = 0;  // Intel HEX: bytes between its records, filled with zeros
  // header_seen: the format whose header the start reads as. A record read
  // as a format with nothing to recognise it by (a raw binary): the format
  // whose header its first bytes are, which then become program bytes.
  const FormatEntry* seen = nullptr;
};

// Plain, with no destructor: one would make every caller's function unwind
// on exceptions, and bring the C++ runtime's exception machinery, whose
// start-up costs the six commands a system call. end_image lets go.
struct ImageReader {
  ByteSource* input = nullptr;
  const FormatEntry* format = nullptr;  // given, or detected at the first record
  int records = 0;                      // records read so far
  bool done = false;
  bool change_told = false;         // a refusal said that the input changed
  ReaderState state;                // what the format's reader keeps between records
  const char* file_name = nullptr;  // the input's, where it has one: some formats are told by it
};

// Starts reading `input` as `format`, or as what it looks like when `format`
// is null; a recording's signal named after `family`, or after what its
// pulses say when that is null.
// `channel`: a recording's channel read (from 1), 0 for the one with the tape.
// `file_name`, where given, names the input (a pulse file is told by its
// extension); it must outlive the reading.
void start_image(ImageReader& reader, ByteSource& input, const FormatEntry* format, const TapeSignal* family = nullptr,
                 unsigned channel = 0, const char* file_name = nullptr);

// Lets go of what reading the image made (a recording's decoder). Call it
// once done with the image; start_image does too, for the last one.
void end_image(ImageReader& reader);

// Reads the next record into `record`, reduced to the header widths, and
// describes it in `report`. Returns false when the image has no more records.
// A refused record is the last one. An input that changed while it was read
// ends with a refusal that says so (of no record, number 0, where the
// change showed after the last).
bool next_record(ImageReader& reader, ImageRecord& record, RecordReport& report);

// What the records after the one asked for came to.
struct RecordsLeft {
  int whole = 0;         // those --all-records would write
  bool changed = false;  // the input changed while they were read: what came before is not the file's either
  // A recording that ends inside its last program, or after its header
  // before its data: that program's report. Its refusal is none otherwise.
  RecordReport cut;
};

// Reads the records left, for a warning such as "2 more records ignored".
RecordsLeft count_remaining_records(ImageReader& reader, ImageRecord& scratch);

#endif  // FRONTEND_IMAGE_READER_H_

// What a reader tells its caller besides the record: why it refused the
// input, or how much of the declared data block the input really held.
#ifndef FORMATS_READ_RESULT_H_
#define FORMATS_READ_RESULT_H_

#include <cstddef>
#include <cstdint>

#include "tape/byte_range.h"
#include "tape/decoded_program.h"

enum class ReadStatus : unsigned char {
  accepted,          // the header matched; SIZE is set
  too_short,         // fewer bytes than the header needs (`length` says how many)
  wrong_marker,      // p6: bytes 0-2 are not 0xD3 0xD3 0xD3
  no_sos_line,       // obj: the file does not start with "_SOS"
  too_few_numbers,   // obj: "_SOS" is not followed by three hexadecimal numbers
  implausible,       // the header's values are none a machine writes (guessing only)
  basic_tape,        // p6: ten 0xD3 bytes, the start of a PC-6001 BASIC tape
  rf64_recording,    // wav: an RF64 or BW64 file (64-bit sizes), which is not read
  rifx_recording,    // wav: a RIFX file (big-endian), which is not read
  compressed_sound,  // wav: an MP3, Ogg or FLAC file, to be decoded first (`length`: the OtherWav)
  bad_recording,     // wav: a header that makes no sense (`length` is the WavProblem)
  no_tape_signal,    // wav: no program anywhere in the recording
  cut_short,         // wav: the recording ends inside a program
  header_damaged,    // wav: header checksum wrong in both copies
  data_damaged,      // wav: data checksum wrong in both copies
  no_data_block,     // wav: a header without its data block
  only_end,          // wav: the end of a program the recording began inside
  headerless_block,  // wav: a data block after a program, without a header (a loader's next block)
  turbo_unread,      // wav: our turbo loader's record, and no program found after it (cut off or lost)
  bad_listing,       // basic: a line that cannot be stored (`listing` says which and why)
  bad_hex,           // hex: a line that cannot be read (`listing`: its number and the HexProblem)
  // Guessing only: the start reads as a header, without the further sign
  // that guessing asks for (`length`: the declared size and the bytes
  // present, packed by header_seen_length).
  header_seen,
};

// header_seen's `length`: the size the header declares (1 to FFFFh) and the
// bytes of that block the input holds, or kPresentUnknown where it cannot
// tell (a pipe), each in 16 bits. (A whole block of FFFFh bytes reads as
// not known: the shorter text then said is no less true.)
constexpr std::size_t kPresentUnknown = 0xFFFF;
inline std::size_t header_seen_length(std::size_t declared, std::size_t present) { return declared | present << 16; }
inline std::size_t seen_declared(std::size_t length) { return length & 0xFFFF; }
inline std::size_t seen_present(std::size_t length) { return length >> 16 & 0xFFFF; }

// Why an Intel HEX line is refused.
enum class HexProblem : unsigned char {
  no_colon,      // a line that does not start with ':'
  odd_digits,    // an odd number of digits
  not_hex,       // a character that is no hexadecimal digit
  wrong_length,  // fewer or more bytes than the line's count says
  bad_checksum,  // the line's bytes do not sum to 0
  unknown_type,  // a record type other than 00 to 05
  beyond_64k,    // data or a start address beyond 64 KiB
  overlap,       // a byte another line gave already
  no_end,        // the text ends without the end record
  too_long,      // more text than any program of 64 KiB needs
};

// How a program was read from a recording.

struct TapeSignal;

struct TapeNotes {
  bool present = false;                            // the record came from a recording
  std::uint64_t at_us = 0;                         // where the program starts in it
  std::uint64_t end_us = 0;                        // and where it ends
  std::uint64_t data_from_us = 0, data_to_us = 0;  // its data block (the first copy)
  bool inverted = false;                           // its pulses come low half first
  bool block_once = false;                         // the block refused came without a copy
  bool copies_differ = false;                      // or its two copies, both with the right checksum, differ
  BlockRead header = BlockRead::first_copy, data = BlockRead::first_copy;
  const TapeSignal* signal = nullptr;  // the signal it was in, when its tape mark was read
  double speed = 0;                    // against the signal's nominal: 1.02 is 2 % fast
  // Where the signal was none of the family's: the widths measured (a long's
  // high and low, a short's), the signal's layout its row's; all 0 otherwise.
  PulseWidths custom = {0, 0, 0, 0};
  unsigned channel = 0, channels = 0;  // the channel read (from 1) of the recording's
  unsigned pulse_unit_us = 0;          // read from a pulse file of this unit; 0: from a recording
  // only_end, headerless_block: the record holds the block's bytes alone
  // (no header: its values are 0), sure where its checksum is right.
  bool block_only = false, checksum_right = false;
  // data_damaged: the record holds the block's best bytes, these doubtful.
  bool salvaged = false;
  std::size_t doubtful_count = 0;
  ByteRange doubtful[kDoubtfulRanges] = {};
};

// Why a text was refused (a BASIC listing, Intel HEX): the problem, the text line
// (counting from 1), the line numbers involved and the character.
struct ListingRefusal {
  unsigned char problem = 0;  // a TokeniseProblem or a HexProblem
  std::size_t text_line = 0;
  unsigned number = 0, previous = 0;
  char character[8] = {};
};

struct ReadResult {
  ReadResult(ReadStatus status_, std::size_t length_) : status(status_), length(length_) {}

  ReadStatus status;
  // accepted: the data bytes the input held (at most SIZE; the rest are
  // zeros). too_short: the bytes the input held.
  std::size_t length;
  // The header as read, where the reader holds it whole (a recording's
  // header block); null otherwise.
  const unsigned char* own_header = nullptr;
  TapeNotes tape;
  // After a refusal: the input may still hold further records (a recording
  // goes on after a damaged program).
  bool goes_on = false;
  ListingRefusal listing;
  // hex: the bytes between the records, which none gave, filled with zeros.
  std::size_t filled = 0;
};

#endif  // FORMATS_READ_RESULT_H_

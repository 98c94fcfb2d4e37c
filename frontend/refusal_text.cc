// The reasons, each spelt out once.
#include "frontend/refusal_text.h"

#include <cstdio>
#include <cstring>

#include "content/basic_tokeniser.h"
#include "content/sharp_characters.h"
#include "frontend/messages.h"
#include "tape/riff.h"

// Turns the report of a refused record into one line of reason for messages and JSON.
// describe_refusal first writes which record is meant, then gives the room after that prefix to a
// switch on the refusal, which prints a fixed reason or calls a helper for the cases that need
// numbers or names. The text is cut where the caller's buffer ends, never written past it. Some
// report fields change meaning with the refusal, so a helper is right only for its own case. The
// time format here also serves the notes on accepted recordings.
void time_in_recording(std::uint64_t us, char* text, std::size_t capacity) {
  // The division drops the part of a second: 221,900,000 us becomes 221 s, printed as "3:41".
  const std::uint64_t seconds = us / 1000000;
  if (seconds >= 3600) {
    // 3723 s gives 1 hour, 62 % 60 = 2 minutes and 3 seconds: "1:02:03".
    std::snprintf(text, capacity, "%llu:%02u:%02u", static_cast<unsigned long long>(seconds / 3600),
                  static_cast<unsigned>(seconds / 60 % 60), static_cast<unsigned>(seconds % 60));
  } else {
    std::snprintf(text, capacity, "%u:%02u", static_cast<unsigned>(seconds / 60), static_cast<unsigned>(seconds % 60));
  }
}

namespace {

// A character the machine has no code for, with the byte to write where
// the character tells it.
void describe_no_code(const char* character, char* at, std::size_t room) {
  // Filled by the call in the switch's condition, so it is set before a case prints it; the
  // unknown case leaves it out of its text.
  unsigned byte = 0;
  switch (sharp_character_meant(character, std::strlen(character), byte)) {
    case CharacterMeant::private_use: std::snprintf(at, room, kListingPrivateUse, character, byte, byte); break;
    case CharacterMeant::european: std::snprintf(at, room, kListingEuropeanOnly, character, byte); break;
    case CharacterMeant::plain_quote:
      std::snprintf(at, room, kListingPlainQuote, character, static_cast<char>(byte));
      break;
    case CharacterMeant::unknown: std::snprintf(at, room, kListingNoCode, character); break;
  }
}

// The line number goes in first, then `at` and `room` move past it so that the reason follows in
// the same buffer.
void describe_listing(const ListingRefusal& listing, char* at, std::size_t room) {
  const auto problem = static_cast<TokeniseProblem>(listing.problem);
  const int used = std::snprintf(at, room, kListingLine, listing.text_line);
  // snprintf returns the length it wanted, not what it wrote. Moving on by a length that did not
  // fit would put `at` past the buffer and wrap `room` round to a huge value, so the cut prefix is
  // left as the whole text.
  if (used < 0 || static_cast<std::size_t>(used) >= room) return;
  at += used;
  room -= static_cast<std::size_t>(used);
  switch (problem) {
    case TokeniseProblem::none:
      // This reason belongs to no single line: stepping back by `used` and giving the room back
      // overwrites the line prefix just written.
      std::snprintf(at - used, room + static_cast<std::size_t>(used), "%s", kListingNeedsMachine);
      break;
    case TokeniseProblem::no_line_number: std::snprintf(at, room, "%s", kListingNoNumber); break;
    case TokeniseProblem::line_number_too_large: std::snprintf(at, room, "%s", kListingNumberTooLarge); break;
    case TokeniseProblem::not_ascending:
      std::snprintf(at, room, kListingNotAscending, listing.number, listing.previous);
      break;
    case TokeniseProblem::no_sharp_code: describe_no_code(listing.character, at, room); break;
    case TokeniseProblem::bad_escape: std::snprintf(at, room, "%s", kListingBadEscape); break;
    case TokeniseProblem::keyword_code: std::snprintf(at, room, kListingKeywordCode, listing.character); break;
    case TokeniseProblem::number_too_large: std::snprintf(at, room, "%s", kListingValueTooLarge); break;
    case TokeniseProblem::too_large: std::snprintf(at, room, "%s", kListingTooLarge); break;
  }
}

// Reads the same ListingRefusal as describe_listing, but here `problem` counts in HexProblem, not
// TokeniseProblem; the refusal alone tells which applies.
void describe_hex(const ListingRefusal& refusal, char* at, std::size_t room) {
  // Indexed by the problem's number, so the order must follow HexProblem's values; a new problem
  // needs its text at the same place.
  const char* const kWhy[] = {kHexNoColon,     kHexOddDigits, kHexNotHex,  kHexWrongLength, kHexBadChecksum,
                              kHexUnknownType, kHexBeyond64k, kHexOverlap, kHexNoEnd,       kHexTooLong};
  const char* why = refusal.problem < sizeof kWhy / sizeof kWhy[0] ? kWhy[refusal.problem] : "";
  // Said without a line number, unlike the other hex problems.
  if (static_cast<HexProblem>(refusal.problem) == HexProblem::too_long) {
    std::snprintf(at, room, "%s", why);
  } else {
    std::snprintf(at, room, kHexLine, refusal.text_line, why);
  }
}

// An MP3, Ogg or FLAC file, and the tool that decodes it.
void describe_compressed_sound(OtherWav other, char* at, std::size_t room) {
  // MP3 is what remains: a kind that is neither Ogg nor FLAC gets the MP3 wording and the lame
  // command.
  const bool mp3 = other != OtherWav::ogg && other != OtherWav::flac;
  std::snprintf(at, room, kCompressedSound,
                other == OtherWav::ogg    ? "an Ogg"
                : other == OtherWav::flac ? "a FLAC"
                                          : "an MP3",
                mp3 ? "lame --decode FILE out.wav" : "sox FILE out.wav");
}

// A WAV header that makes no sense: `length` holds the WavProblem in its
// low byte, and the coding above it (of a channel it has not, its channels).
void describe_bad_recording(unsigned long long length, char* at, std::size_t room) {
  // For a length of 0x0203 the low byte, 3, is the problem and the 2 above it the coding or the
  // channel count. A low byte with no row in kWavProblems becomes 0, so the lookup stays inside
  // the table.
  const std::size_t problem = (length & 0xFF) < sizeof kWavProblems / sizeof kWavProblems[0] ? length & 0xFF : 0;
  const auto coding = static_cast<unsigned>(length >> 8);
  // Means something for unsupported_coding only. For no_such_channel the same bits are a channel
  // count, so the problem must be sorted out before the name is used.
  const char* name = wav_coding_name(coding);
  if (static_cast<WavProblem>(problem) == WavProblem::no_such_channel) {
    const auto channels = static_cast<unsigned>(length >> 8);  // the recording's, above the problem
    std::snprintf(at, room, kNoSuchChannel, channels, channels == 1 ? "" : "s");
  } else if (static_cast<WavProblem>(problem) != WavProblem::unsupported_coding) {
    std::snprintf(at, room, kBadRecording, kWavProblems[problem]);
  } else if (name != nullptr) {
    // A coding wav_coding_name has a name for is told by name and number, one without a name by
    // its number alone.
    std::snprintf(at, room, kUnsupportedEncoding, name, coding);
  } else {
    std::snprintf(at, room, kUnknownEncoding, coding);
  }
}

// A start that reads as a header short of a sign: its size, and the bytes
// present where the input could tell.
void describe_seen_header(const RecordReport& report, char* at, std::size_t room) {
  const char* article = report.seen != nullptr ? report.seen->article : "a";
  const char* name = report.seen != nullptr ? report.seen->name : "";
  // Both sizes are packed into `kind`, which for compressed_sound holds an OtherWav instead.
  const std::size_t declared = seen_declared(report.kind), present = seen_present(report.kind);
  // Without a count of the bytes present, the message has to leave it out; kPresentUnknown must
  // not be printed as a size.
  if (present == kPresentUnknown) {
    std::snprintf(at, room, kHeaderSeenInPipe, article, declared, name);
  } else {
    std::snprintf(at, room, kHeaderSeen, article, declared, present, name);
  }
}

// "program N at 3:41: " for a recording's program, "record N: " for any
// other record but the first. Returns its length (0 when it does not fit).
std::size_t write_which_record(const RecordReport& report, char* text, std::size_t capacity) {
  // Stays 0 for the first record of an input that is no recording, which therefore gets no prefix.
  int used = 0;
  if (report.tape.present) {
    // Enough for the largest 64-bit time: ten digits of hours, ":59:59" and the terminator take 17
    // bytes.
    char at[32];
    time_in_recording(report.tape.at_us, at, sizeof at);
    used = std::snprintf(text, capacity, kProgramAt, report.number, at);
  } else if (report.number > 1) {
    used = std::snprintf(text, capacity, "record %d: ", report.number);
  }
  // When the prefix was cut, 0 makes the caller write the reason over it from the start, so the
  // reason wins over the record's number.
  return used < 0 || static_cast<std::size_t>(used) >= capacity ? 0 : static_cast<std::size_t>(used);
}

// A damaged block's reason: both copies wrong, the only one wrong, or two
// copies that differ though both checksums are right.
const char* damaged_text(const TapeNotes& tape, const char* both, const char* once, const char* differ) {
  // A block counts as recorded once if the tape notes say so or if its signal has no second copy.
  // Without a known signal, block_once alone decides.
  const bool once_only = tape.block_once || (tape.signal != nullptr && !tape.signal->copies);
  // Differing copies are tested first: their checksums are right, so neither "damaged" wording
  // would fit.
  return tape.copies_differ ? differ : once_only ? once : both;
}

}  // namespace

void describe_refusal(const RecordReport& report, char* text, std::size_t capacity) {
  const std::size_t used = write_which_record(report, text, capacity);
  char* at = text + used;
  // `used` is less than `capacity`, or 0, so at least one byte is left for the terminator as long
  // as the caller's capacity is not 0.
  const std::size_t room = capacity - used;
  // Needed by too_short alone; a report without a format gives an empty article instead of a null
  // pointer.
  const char* article = report.format != nullptr ? report.format->article : "";
  const unsigned long long length = report.length;
  switch (report.refusal) {
    case Refusal::none: std::snprintf(at, room, "%s", ""); break;
    // The error number was kept in the report, so library calls made since the failure cannot
    // change the reason.
    case Refusal::cannot_read: std::snprintf(at, room, kCannotRead, std::strerror(report.error)); break;
    // A length of 0 tells an empty file from one whose content was not recognised;
    // show_next_record makes the same test before it changes the wording for the page.
    case Refusal::not_machine_code: std::snprintf(at, room, "%s", length == 0 ? kEmptyFile : kNotMachineCode); break;
    case Refusal::basic_tape: std::snprintf(at, room, "%s", kBasicTape); break;
    case Refusal::rf64_recording: std::snprintf(at, room, "%s", kRf64Recording); break;
    case Refusal::rifx_recording: std::snprintf(at, room, "%s", kRifxRecording); break;
    case Refusal::compressed_sound: describe_compressed_sound(static_cast<OtherWav>(report.kind), at, room); break;
    case Refusal::too_short: std::snprintf(at, room, kTooShort, article, length); break;
    case Refusal::wrong_marker:
      std::snprintf(at, room, kWrongMarker, report.marker[0], report.marker[1], report.marker[2]);
      break;
    case Refusal::no_sos_line: std::snprintf(at, room, "%s", kNoSosLine); break;
    case Refusal::too_few_numbers: std::snprintf(at, room, "%s", kTooFewNumbers); break;
    case Refusal::empty_block: std::snprintf(at, room, "%s", kEmptyBlock); break;
    case Refusal::block_too_large: std::snprintf(at, room, "%s", kBlockTooLarge); break;
    case Refusal::too_many_records: std::snprintf(at, room, kTooManyRecords, kRecordLimit); break;
    case Refusal::bad_recording: describe_bad_recording(length, at, room); break;
    case Refusal::no_tape_signal: std::snprintf(at, room, "%s", kNoTapeSignal); break;
    case Refusal::cut_short: std::snprintf(at, room, "%s", kCutShort); break;
    case Refusal::input_changed: std::snprintf(at, room, "%s", kInputChanged); break;
    case Refusal::header_damaged:
      std::snprintf(at, room, "%s", damaged_text(report.tape, kHeaderDamaged, kHeaderDamagedOnce, kHeaderCopiesDiffer));
      break;
    case Refusal::data_damaged:
      std::snprintf(at, room, "%s", damaged_text(report.tape, kDataDamaged, kDataDamagedOnce, kDataCopiesDiffer));
      break;
    case Refusal::no_data_block: std::snprintf(at, room, "%s", kNoDataBlock); break;
    case Refusal::only_end: std::snprintf(at, room, "%s", kOnlyEnd); break;
    case Refusal::turbo_unread: std::snprintf(at, room, "%s", kTurboUnread); break;
    case Refusal::headerless_block:
      // The checksum result matters beyond the wording: show_next_record lists a block with a
      // right one and reports a wrong one as a failure.
      std::snprintf(at, room, kHeaderless, report.present, report.tape.checksum_right ? "right" : "wrong");
      break;
    case Refusal::bad_listing: describe_listing(report.listing, at, room); break;
    case Refusal::bad_hex: describe_hex(report.listing, at, room); break;
    case Refusal::header_seen: describe_seen_header(report, at, room); break;
  }
}

// The format table. Markers are searched as case-sensitive substrings of the
// whole program name, so "/usr/bin/objzemzt" and "C:\tools\objzemzt.exe" match.
#include "formats/format_table.h"

#include <cctype>
#include <cstring>

#include "formats/basic_text.h"
#include "formats/bin.h"
#include "formats/intel_hex.h"
#include "formats/lep.h"
#include "formats/mzt.h"
#include "formats/obj.h"
#include "formats/p6.h"
#include "formats/wav.h"
#include "tape/pulse_file.h"

namespace {

bool p6_follows(ByteSource& input, ReaderState&) { return p6_recognise(input).status == ReadStatus::accepted; }
bool mzt_follows(ByteSource& input, ReaderState&) { return mzt_recognise(input).status == ReadStatus::accepted; }

// The six commands' formats in the order that breaks a tie between markers
// (obj, p6, mzt). Recognised in table order too: the sound before mzt, which
// takes any 128 bytes. A raw binary has no header and no command name: it has
// no markers, so the six commands never select it; nor the sound.
// Laid out by hand, a row a format: of 22 values a row, clang-format would
// make a column of each.
// clang-format off
const FormatEntry kFormats[] = {
    {"obj", "an obj", ".obj", "objze", "zeobj", 0, 0, 0, true, false, obj_read, obj_write_header, obj_recognise,
     nullptr, nullptr, nullptr, "obj", false, nullptr, NameCode::ascii, 0, false},
    {"p6", "a p6", ".p6", "p6ze", "zep6", kP6HeaderSize, kP6NameWidth, kP6NameAt, true, true, p6_read, p6_write_header,
     p6_recognise, nullptr, p6_follows, nullptr, "p6", false, nullptr, NameCode::ascii, 0, false},
    {"wav", "a wav", ".wav", nullptr, nullptr, 0, kMztNameWidth, kMztNameAt, true, true, nullptr, nullptr,
     wav_recognise, wav_read_next, wav_program_follows, "mzt", "tape sound (wav)", false,
     nullptr, NameCode::sharp, 0, false},  // its programs are mzt records
    // The same sound as pulse files for SD-card players (.lep or .l16, and
    // .l50), told by their names: which unit a file's runs are in, its
    // bytes do not say.
    {"lep", "a lep", ".lep", nullptr, nullptr, 0, kMztNameWidth, kMztNameAt, true, true, nullptr, nullptr,
     lep_recognise, lep_read_next, wav_program_follows, "mzt", "pulse file, 16 us (lep)", false, nullptr,
     NameCode::sharp, kLepUnitUs, true},
    {"l16", "an l16", ".l16", nullptr, nullptr, 0, kMztNameWidth, kMztNameAt, true, true, nullptr, nullptr,
     lep_recognise, lep_read_next, wav_program_follows, "mzt", "pulse file, 16 us (l16)", false, nullptr,
     NameCode::sharp, kLepUnitUs, true},
    {"l50", "an l50", ".l50", nullptr, nullptr, 0, kMztNameWidth, kMztNameAt, true, true, nullptr, nullptr,
     l50_recognise, l50_read_next, wav_program_follows, "mzt", "pulse file, 50 us (l50)", false, nullptr,
     NameCode::sharp, kL50UnitUs, true},
    // Recognised by its first line: before mzt, which takes any 128 bytes.
    {"hex", "an Intel HEX", ".hex", nullptr, nullptr, 0, 0, 0, true, false, hex_read, nullptr, hex_recognise, nullptr,
     nullptr, nullptr, "Intel HEX", false, hex_encode, NameCode::ascii, 0, false},
    {"mzt", "an mzt", ".mzt", "mztze", "zemzt", kMztHeaderSize, kMztNameWidth, kMztNameAt, true, true, mzt_read,
     mzt_write_header, mzt_recognise, nullptr, mzt_follows, nullptr, "mzt", false, nullptr, NameCode::sharp, 0, false},
    {"bin", "a bin", ".bin", nullptr, nullptr, 0, 0, 0, false, false, bin_read, bin_write_header, nullptr, nullptr,
     nullptr, nullptr, "raw binary", false, nullptr, NameCode::ascii, 0, false},
    // A listing to tokenise: read only when asked for, in a dialect the
    // caller names; never written (list shows one).
    {"basic", "a BASIC listing", ".bas", nullptr, nullptr, 0, 0, 0, true, false, nullptr, nullptr, nullptr,
     basic_read_next, nullptr, nullptr, "BASIC listing (text)", true, nullptr, NameCode::ascii, 0, false},
};
// clang-format on

const FormatEntry* find_marker(const char* program, const char* FormatEntry::*marker) {
  for (const FormatEntry& entry : kFormats) {
    if (entry.*marker != nullptr && std::strstr(program, entry.*marker) != nullptr) return &entry;
  }
  return nullptr;
}

}  // namespace

const FormatEntry* find_format_by_name(const char* name) {
  for (const FormatEntry& entry : kFormats) {
    if (std::strcmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

const FormatEntry* all_formats(std::size_t& count) {
  count = sizeof kFormats / sizeof kFormats[0];
  return kFormats;
}

const FormatEntry* find_source_format(const char* program) { return find_marker(program, &FormatEntry::source_marker); }

const FormatEntry* find_target_format(const char* program) { return find_marker(program, &FormatEntry::target_marker); }

bool named_as(const FormatEntry& format, const char* file_name) {
  const std::size_t length = std::strlen(file_name), extension = std::strlen(format.extension);
  if (length <= extension) return false;
  const char* end = file_name + length - extension;
  for (std::size_t i = 0; i < extension; ++i) {
    if (std::tolower(static_cast<unsigned char>(end[i])) != format.extension[i]) return false;
  }
  return true;
}

const FormatEntry* recognise_format(ByteSource& input, ReadStatus& why, std::size_t& kind, const FormatEntry** seen_by,
                                    const char* file_name) {
  why = ReadStatus::implausible;
  kind = 0;
  if (seen_by != nullptr) *seen_by = nullptr;
  for (const FormatEntry& entry : kFormats) {
    if (entry.recognise == nullptr) continue;
    if (entry.named_by_extension && (file_name == nullptr || !named_as(entry, file_name))) continue;
    const ReadResult result = entry.recognise(input);
    const ReadStatus status = result.status;
    if (status == ReadStatus::accepted) return &entry;
    // What the bytes are, where a format can tell: a PC-6001 BASIC tape, a
    // kind of WAV file that is not read, a header with too few signs.
    if (status == ReadStatus::basic_tape || status == ReadStatus::rf64_recording ||
        status == ReadStatus::rifx_recording || status == ReadStatus::compressed_sound ||
        status == ReadStatus::header_seen) {
      why = status;
      kind = result.length;
      if (seen_by != nullptr) *seen_by = &entry;
    }
  }
  return nullptr;
}

const FormatEntry* carrier_of(const FormatEntry& format) {
  return format.carried_in != nullptr ? find_format_by_name(format.carried_in) : nullptr;
}

bool record_follows(const FormatEntry& format, ByteSource& input, ReaderState& state) {
  return format.several_records && format.follows != nullptr && format.follows(input, state);
}

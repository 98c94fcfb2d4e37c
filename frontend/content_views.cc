// The three views, each line written as it is made.
#include "frontend/content_views.h"

#include <cstring>

#include "content/basic_dialects.h"
#include "content/basic_listing.h"
#include "content/disassembly.h"
#include "content/sharp_characters.h"
#include "frontend/json_text.h"
#include "frontend/messages.h"
#include "frontend/name_text.h"

namespace {

// The start of a JSON line: the input and the record.
void json_start(const ContentTarget& target) {
  // Leaves the object open after a comma, so a caller must go on with at least one member and
  // write the closing brace and newline itself.
  std::fputs("{\"file\":", target.out);
  write_json_string(target.out, target.file, std::strlen(target.file), JsonText::utf8);
  std::fprintf(target.out, ",\"record\":%d,", target.record);
}

// The space goes before each byte except the first, so nothing trails: 3E 01 comes out as "3E 01",
// and a length of 0 writes nothing.
void write_hex_bytes(std::FILE* out, const unsigned char* bytes, std::size_t length) {
  for (std::size_t i = 0; i < length; ++i) std::fprintf(out, "%s%02X", i == 0 ? "" : " ", bytes[i]);
}

// BASIC: "10 PRINT ..." lines, or {"line":10,"text":"PRINT ..."}.
bool basic_line_start(unsigned number, void* context) {
  // In JSON the "text" string is left open here. The pieces from basic_text are added inside it
  // and basic_line_end closes it, so the three callbacks must run in that order for a line to be
  // valid.
  const ContentTarget& target = *static_cast<const ContentTarget*>(context);
  if (target.json) {
    json_start(target);
    std::fprintf(target.out, "\"line\":%u,\"text\":\"", number);
  } else {
    std::fprintf(target.out, "%u ", number);
  }
  return true;
}

// A line's text may come in several pieces, so no quotes or newline are added here. A short write
// returns false, which stops the listing.
bool basic_text(const char* text, std::size_t length, void* context) {
  const ContentTarget& target = *static_cast<const ContentTarget*>(context);
  if (!target.json) return std::fwrite(text, 1, length, target.out) == length;
  // The piece without its quotes: the line's string is open around it.
  char quoted[4200];
  std::size_t used = 0;
  for (std::size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    // A quote or backslash grows to two characters, so the piece can double in length: A"B is 3
    // characters in and 4 out.
    if (c == '"' || c == '\\') {
      quoted[used++] = '\\';
      quoted[used++] = static_cast<char>(c);
    } else {
      quoted[used++] = static_cast<char>(c);  // the listing holds no control characters: they are escaped
    }
  }
  return std::fwrite(quoted, 1, used, target.out) == used;
}

bool basic_line_end(void* context) {
  const ContentTarget& target = *static_cast<const ContentTarget*>(context);
  std::fputs(target.json ? "\"}\n" : "\n", target.out);
  return true;
}

// The record's attribute and load address must name a known dialect, because the lookup is
// dereferenced unchecked. content_view_of returns the basic view under just that condition.
void show_basic(const ImageRecord& record, const ContentTarget& target, Outcome& outcome) {
  const BasicDialect& dialect =
      *basic_dialect_of(static_cast<unsigned>(record.ATTR), static_cast<unsigned>(record.DTADR));
  const ListingSink sink = {basic_line_start, basic_text, basic_line_end, const_cast<ContentTarget*>(&target)};
  const ListingResult result = list_basic(dialect, record.data, static_cast<std::size_t>(record.SIZE), sink);
  // A stop by the sink is a write that came up short, not a fault in the program, so it gets no
  // warning about the listing.
  if (result.stop == ListingStop::whole || result.stop == ListingStop::sink_stopped) return;
  char reason[256];
  const char* why = result.stop == ListingStop::broken_link ? kListingBrokenLink : kListingNoEnd;
  // With no line listed there is no last line number to name, so the message gives the offset and
  // the reason alone.
  if (result.lines == 0) {
    std::snprintf(reason, sizeof reason, kListingStopsAtStart, static_cast<unsigned>(result.offset), why);
  } else {
    std::snprintf(reason, sizeof reason, kListingStops, static_cast<unsigned>(result.offset), result.last_line, why);
  }
  if (target.warning != nullptr) {
    std::snprintf(target.warning, target.warning_room, "%s: %s", target.file, reason);
  } else {
    report_problem(target.file, reason);
  }
  outcome.warned();
}

// The listing callback gets a single context pointer, so the target and the execution address
// travel together. It lives on the stack of show_disassembly for the length of the disassemble
// call.
struct DisassemblyTarget {
  const ContentTarget* target;
  unsigned execution;
};

bool disassembly_line(const DisassemblyLine& line, void* context) {
  const auto& d = *static_cast<const DisassemblyTarget*>(context);
  std::FILE* out = d.target->out;
  // The mark needs a line that begins exactly at the execution address. If a three-byte
  // instruction starts at 1200h and execution is 1201h, that line is not marked.
  const bool starts = line.address == d.execution;
  if (d.target->json) {
    json_start(*d.target);
    std::fprintf(out, "\"address\":%u,\"address_hex\":\"%04X\",\"bytes\":\"", line.address, line.address);
    write_hex_bytes(out, line.bytes, line.length);
    std::fputs("\",\"text\":", out);
    write_json_string(out, line.text, std::strlen(line.text), JsonText::utf8);
    std::fputs(starts ? ",\"execution\":true}\n" : "}\n", out);
    return true;
  }
  std::fprintf(out, "%04X  ", line.address);
  write_hex_bytes(out, line.bytes, line.length);
  // The padding brings the bytes to 14 columns so that the texts line up: one byte takes 2 columns
  // and 12 spaces, four bytes take 11 and 3.
  std::fprintf(out, "%*s%s%s\n", static_cast<int>(15 - line.length * 3), "", line.text, starts ? kExecutionMark : "");
  return true;
}

void show_disassembly(const ImageRecord& record, const ContentTarget& target) {
  const unsigned load = static_cast<unsigned>(record.DTADR), size = static_cast<unsigned>(record.SIZE);
  const unsigned execution = static_cast<unsigned>(record.EXADR);
  // The heading belongs to the text form; in JSON the output stays one object per line.
  if (!target.json) {
    // The distance from the load address is taken modulo 64K, so a program that wraps past FFFFh
    // is judged rightly: load F000h, size 2000h and execution 0800h give 1800h, inside. An
    // execution address below the load address becomes a large distance: 1100h less 1200h is
    // FF00h.
    const bool inside = ((execution - load) & 0xFFFF) < size;
    char name[kNameTextCapacity];
    name_text(record.name, target.name_code, name);
    std::fprintf(target.out, kDisassemblyHeading, name, size, load, execution, inside ? "" : kExecutionOutside);
  }
  DisassemblyTarget d = {&target, execution};
  disassemble(record.data, size, load, disassembly_line, &d);
}

// Rows hold 16 bytes, the last one whatever is left. An empty record writes nothing.
void show_hex_dump(const ImageRecord& record, const ContentTarget& target) {
  const std::size_t size = static_cast<std::size_t>(record.SIZE);
  // The MZ-700's own characters (its pound sign) for its BASIC's programs.
  const BasicDialect* dialect =
      basic_dialect_of(static_cast<unsigned>(record.ATTR), static_cast<unsigned>(record.DTADR));
  const bool european = dialect != nullptr && dialect->european;
  for (std::size_t at = 0; at < size; at += 16) {
    const std::size_t count = size - at < 16 ? size - at : 16;
    // Addresses wrap at 64K: a record loaded at FFF8h has its second row at 0008h.
    const unsigned address = (static_cast<unsigned>(record.DTADR) + static_cast<unsigned>(at)) & 0xFFFF;
    // One byte may become several characters of text, so there is room for 16 of the longest plus
    // the final zero.
    char characters[16 * kLongestSharpText + 1];
    std::size_t used = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t length = sharp_character(record.data[at + i], european, characters + used);
      // A length of 0 means the byte has no character to show. A dot takes its place, so each byte
      // still has something in the column.
      if (length == 0) characters[used] = '.';
      used += length == 0 ? 1 : length;
    }
    characters[used] = 0;
    if (target.json) {
      json_start(target);
      std::fprintf(target.out, "\"address\":%u,\"address_hex\":\"%04X\",\"bytes\":\"", address, address);
      write_hex_bytes(target.out, record.data + at, count);
      std::fputs("\",\"characters\":", target.out);
      write_json_string(target.out, characters, used, JsonText::utf8);
      std::fputs("}\n", target.out);
      continue;
    }
    std::fprintf(target.out, "%04X ", address);
    // The loop runs over 16 cells even in a short row, and a missing byte becomes three spaces,
    // the width of " %02X". With 20 bytes the second row has 4 bytes and 12 blanks, and its
    // characters still start in the same column.
    for (std::size_t i = 0; i < 16; ++i) {
      if (i == 8) std::fputc(' ', target.out);
      if (i < count) {
        std::fprintf(target.out, " %02X", record.data[at + i]);
      } else {
        std::fputs("   ", target.out);
      }
    }
    std::fprintf(target.out, "  %s\n", characters);
  }
}

}  // namespace

// The dialect is looked up first: a known BASIC program may itself have attribute 02 or 05, and
// testing the attribute earlier would send it to the hex dump. unknown_basic is set on each call,
// so the caller need not clear it.
ContentView content_view_of(const ImageRecord& record, bool& unknown_basic) {
  const unsigned attribute = static_cast<unsigned>(record.ATTR);
  unknown_basic = false;
  if (basic_dialect_of(attribute, static_cast<unsigned>(record.DTADR)) != nullptr) return ContentView::basic;
  // Attributes 02 and 05 are BASIC on every machine of the family.
  if (attribute == 0x02 || attribute == 0x05) {
    unknown_basic = true;
    return ContentView::hex_dump;
  }
  return ContentView::disassembly;
}

// Only the BASIC view can add a warning to the outcome; the other two do not receive it.
void show_content(const ImageRecord& record, ContentView view, const ContentTarget& target, Outcome& outcome) {
  switch (view) {
    case ContentView::basic: show_basic(record, target, outcome); break;
    case ContentView::disassembly: show_disassembly(record, target); break;
    case ContentView::hex_dump: show_hex_dump(record, target); break;
  }
}

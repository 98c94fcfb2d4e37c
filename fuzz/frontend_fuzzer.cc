// Fuzz target: the front end's reading of arbitrary bytes as a tape image.
// - info's JSON shows exactly the values that convert writes;
// - each record converted to every format and read back keeps its values
//   and data;
// - the records split out (each in its own format) and joined again read
//   as the same records, and an image joined from rewritten records splits
//   and joins to the very same bytes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "formats/format_table.h"
#include "frontend/header_edits.h"
#include "frontend/image_reader.h"
#include "frontend/record_text.h"
#include "fuzz_support.h"

namespace {

ImageRecord g_record, g_back;
unsigned char g_encoding[kLongestEncoding];

struct Values {
  std::int32_t attr, dtadr, exadr, size;
  std::string name, data;
};

Values values_of(const ImageRecord& record) {
  return {record.ATTR,  record.DTADR,
          record.EXADR, record.SIZE,
          record.name,  Bytes(reinterpret_cast<const char*>(record.data), static_cast<std::size_t>(record.SIZE))};
}

// Reads `bytes` as an image; returns the accepted records, up to the first
// refused one.
std::vector<Values> read_image(const Bytes& bytes, const FormatEntry* format, std::vector<Bytes>* pieces) {
  ByteSource source;
  source_from_memory(source, bytes.data(), bytes.size());
  ImageReader reader;
  start_image(reader, source, format);
  RecordReport report;
  std::vector<Values> records;
  while (next_record(reader, g_record, report) && report.refusal == Refusal::none) {
    require(report.present <= static_cast<std::size_t>(g_record.SIZE), "more present than declared");
    require(source.taken <= bytes.size(), "read past the input");
    records.push_back(values_of(g_record));
    if (pieces != nullptr) {
      RecordBytes bytes = {};
      bytes.encoding = g_encoding;
      edited_record_bytes(*report.format, *report.format, "f", report.kept, HeaderOverrides(), g_record, bytes);
      pieces->push_back(Bytes(reinterpret_cast<char*>(bytes.header), bytes.header_length) +
                        Bytes(reinterpret_cast<const char*>(bytes.data), bytes.size));
    }
  }
  end_image(reader);
  return records;
}

// What info --json prints for the record, read back with sscanf.
void check_json_agrees(const RecordReport& report, const ImageRecord& record) {
  char* text = nullptr;
  std::size_t length = 0;
  std::FILE* out = open_memstream(&text, &length);
  write_record_json(out, "f", record, report, nullptr);
  std::fclose(out);
  unsigned attr = 0, dtadr = 0, exadr = 0, size = 0, number = 0;
  std::size_t present = 0;
  char format[8] = "";
  const int got = std::sscanf(text,
                              "{\"file\":\"f\",\"record\":%u,\"format\":\"%7[a-z0-9]\",\"attr\":%u,\"dtadr\":%u,"
                              "\"exadr\":%u,\"size\":%u,\"present\":%zu",
                              &number, format, &attr, &dtadr, &exadr, &size, &present);
  std::free(text);
  require(got == 7, "info's JSON does not parse");
  require(number == static_cast<unsigned>(report.number) && std::strcmp(format, format_name(*report.format)) == 0,
          "info shows another record or format");
  require(attr == static_cast<unsigned>(record.ATTR) && dtadr == static_cast<unsigned>(record.DTADR) &&
              exadr == static_cast<unsigned>(record.EXADR) && size == static_cast<unsigned>(record.SIZE) &&
              present == report.present,
          "info and convert disagree on a value");
}

// Converts the record to `target` and reads it back: same values and data.
void check_round_trip(const RecordReport& report, const FormatEntry& target) {
  ImageRecord& record = g_record;
  RecordBytes bytes = {};
  bytes.encoding = g_encoding;
  edited_record_bytes(*report.format, target, "f", report.kept, HeaderOverrides(), record, bytes);
  if (target.encode != nullptr && bytes.size == 0) return;  // runs past FFFF: refused, said
  const Bytes file = Bytes(reinterpret_cast<char*>(bytes.header), bytes.header_length) +
                     Bytes(reinterpret_cast<const char*>(bytes.data), bytes.size);
  ByteSource source;
  source_from_memory(source, file.data(), file.size());
  const ReadResult result = target.read(source, g_back);
  require(result.status == ReadStatus::accepted, "a converted record is refused");
  if (!target.carries_values) {
    g_back.ATTR = record.ATTR, g_back.DTADR = record.DTADR, g_back.EXADR = record.EXADR;
  }
  if (target.encode != nullptr) g_back.ATTR = record.ATTR;  // Intel HEX holds no attribute
  reduce_to_header_widths(g_back);
  require(g_back.ATTR == record.ATTR && g_back.DTADR == record.DTADR && g_back.EXADR == record.EXADR &&
              g_back.SIZE == record.SIZE,
          "a value changed in a round trip");
  require(std::memcmp(g_back.data, record.data, static_cast<std::size_t>(record.SIZE)) == 0,
          "the data changed in a round trip");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Bytes input(reinterpret_cast<const char*>(data), size);
  ByteSource source;
  source_from_memory(source, input.data(), input.size());
  ImageReader reader;
  start_image(reader, source, nullptr);
  RecordReport report;
  std::size_t format_count = 0;
  const FormatEntry* formats = all_formats(format_count);
  while (next_record(reader, g_record, report)) {
    require(source.taken <= size, "read past the input");
    if (report.refusal != Refusal::none) break;
    check_json_agrees(report, g_record);
    const Values before = values_of(g_record);
    for (std::size_t i = 0; i < format_count; ++i) {
      // The sound: the wav target's own checks; a listing is not written.
      if (formats[i].write_header == nullptr && formats[i].encode == nullptr) continue;
      check_round_trip(report, formats[i]);
      require(values_of(g_record).data == before.data, "conversion changed the record");
    }
  }
  end_image(reader);

  // Split and join: the pieces, each in its own format, joined again.
  std::vector<Bytes> pieces;
  const std::vector<Values> records = read_image(input, nullptr, &pieces);
  if (records.empty()) return 0;
  Bytes joined;
  for (const Bytes& piece : pieces) joined += piece;
  const FormatEntry* format = reader.format;
  std::vector<Bytes> second_pieces;
  const std::vector<Values> rejoined = read_image(joined, format, &second_pieces);
  require(rejoined.size() == records.size(), "split and joined, the image has another number of records");
  for (std::size_t i = 0; i < records.size(); ++i) {
    require(rejoined[i].attr == records[i].attr && rejoined[i].dtadr == records[i].dtadr &&
                rejoined[i].exadr == records[i].exadr && rejoined[i].size == records[i].size &&
                rejoined[i].name == records[i].name && rejoined[i].data == records[i].data,
            "split and joined, a record changed");
  }
  Bytes joined_again;
  for (const Bytes& piece : second_pieces) joined_again += piece;
  require(joined_again == joined, "an image this program wrote did not split and join to the same bytes");
  return 0;
}

// A record's output bytes.
#include "formats/record_bytes.h"

#include <cstring>

void keep_header(const FormatEntry& format, const unsigned char* header_as_read, const ImageRecord& record,
                 KeptHeader& kept) {
  // Cleared first and set last, so that either early return leaves nothing kept and
  // record_to_bytes uses the written header alone.
  kept.format = nullptr;
  kept.length = format.header_size;
  if (kept.length == 0) return;
  std::memcpy(kept.as_read, header_as_read, kept.length);
  if (format.write_header(record, kept.as_written) != kept.length) return;
  kept.format = &format;
}

void record_to_bytes(const FormatEntry& target, const ImageRecord& record, const KeptHeader* kept, RecordBytes& out) {
  if (target.encode != nullptr) {
    out.header_length = 0;
    out.data = out.encoding;
    out.size = out.encoding != nullptr ? target.encode(record, out.encoding) : 0;
    return;
  }
  out.header_length = target.write_header(record, out.header);
  out.data = record.data;
  out.size = static_cast<std::size_t>(record.SIZE);
  if (kept == nullptr || kept->format != &target || kept->length != out.header_length) return;
  for (std::size_t i = 0; i < out.header_length; ++i) {
    // A byte the writer gives again as it did at reading was not edited, so the input's own byte
    // returns. If ATTR went from 1 to 2, the 2 differs from the 1 in as_written and stays.
    if (out.header[i] == kept->as_written[i]) out.header[i] = kept->as_read[i];
  }
}

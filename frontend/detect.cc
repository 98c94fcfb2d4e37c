// Format detection by the first bytes.
#include "frontend/detect.h"

#include <cstring>

#include "formats/mzt.h"
#include "formats/obj.h"
#include "formats/p6.h"

const FormatEntry* detect_format(ByteSource& input) {
  const std::size_t have = source_ensure(input, kMztHeaderSize);
  // The order matters: the mzt test looks at length alone, so the two formats with a marker must
  // be tried before it claims their input.
  if (p6_header_follows(input)) return find_format_by_name("p6");
  if (have >= 4 && std::memcmp(input.next, "_SOS", 4) == 0) return find_format_by_name("obj");
  if (have >= kMztHeaderSize) return find_format_by_name("mzt");
  return nullptr;
}

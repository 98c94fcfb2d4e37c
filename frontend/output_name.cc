// Output and program names.
#include "frontend/output_name.h"

#include <cstdio>
#include <cstring>

#include "platform/path_names.h"

namespace {

// Length of the file name without its last extension.
std::size_t stem_length(const char* file) {
  // The search takes the last dot, so "game.tar.obj" counts 8 characters. It expects a bare file
  // name: in "dir.old/game" it would cut at the folder's dot.
  const char* dot = std::strrchr(file, '.');
  return dot != nullptr && dot != file ? static_cast<std::size_t>(dot - file) : std::strlen(file);
}

}  // namespace

// The result points into `path` itself, which lets default_output_path take `file - input` as the
// folder's length. A path that ends in a separator gives an empty string.
const char* file_part(const char* path) {
  const char* file = path;
  for (const char* at = path; *at != '\0'; ++at) {
    if (is_path_separator(*at)) file = at + 1;
  }
  return file;
}

bool default_output_path(const char* input, const char* folder, const char* suffix, const char* extension, char* out,
                         std::size_t capacity) {
  const char* file = file_part(input);
  const int stem = static_cast<int>(stem_length(file));
  int length;
  if (folder != nullptr) {
    const std::size_t folder_length = std::strlen(folder);
    // An empty folder counts as joined; a joiner after it would turn "game.mzt" into a path from
    // the root.
    const bool joined = folder_length == 0 || is_path_separator(folder[folder_length - 1]);
    length = std::snprintf(out, capacity, "%s%s%.*s%s%s", folder, joined ? "" : path_joiner(), stem, file, suffix,
                           extension);
  } else {
    length = std::snprintf(out, capacity, "%.*s%.*s%s%s", static_cast<int>(file - input), input, stem, file, suffix,
                           extension);
  }
  // snprintf returns the length it wanted, without the NUL, so a length equal to `capacity` is
  // already cut.
  return length >= 0 && static_cast<std::size_t>(length) < capacity;
}

std::size_t write_number_suffix(int number, int count, char* suffix, std::size_t capacity) {
  int width = 1;
  // One digit for each division by ten: 12 gives width 2, and 0 still gives 1.
  for (int rest = count; rest >= 10; rest /= 10) ++width;
  const int length = std::snprintf(suffix, capacity, "-%0*d", width, number);
  if (length < 0 || capacity == 0) return 0;
  // A cut suffix reports what was stored: "-123" in 3 bytes leaves "-1", length 2.
  return static_cast<std::size_t>(length) < capacity ? static_cast<std::size_t>(length) : capacity - 1;
}

void program_name_from_path(const char* input, char* name, std::size_t capacity) {
  const char* file = file_part(input);
  std::snprintf(name, capacity, "%.*s", static_cast<int>(stem_length(file)), file);
}

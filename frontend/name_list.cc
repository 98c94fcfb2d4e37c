// The lists, from the format table and the machine table.
#include "frontend/name_list.h"

#include <cstdio>

#include "formats/format_table.h"
#include "tape/signal_table.h"

void append_to_list(char* text, std::size_t capacity, std::size_t& used, const char* name, std::size_t index,
                    std::size_t count) {
  // snprintf returns the length it wanted, so a name that was cut moves `used` to or past
  // `capacity`. Without this return, the next `capacity - used` would wrap to a huge size.
  if (used >= capacity) return;
  // Index 0 is tested first, so a lone name gets no " or "; three names give "a, b or c".
  const char* separator = index == 0 ? "" : index + 1 == count ? " or " : ", ";
  const int wrote = std::snprintf(text + used, capacity - used, "%s%s", separator, name);
  if (wrote > 0) used += static_cast<std::size_t>(wrote);
}

void format_list(char* text, std::size_t capacity) {
  std::size_t count = 0, used = 0;
  const FormatEntry* formats = all_formats(count);
  // Leaves an empty string for an empty table; `capacity` must be at least 1.
  text[0] = '\0';
  for (std::size_t i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "%s%s", formats[i].name, can_write(formats[i]) ? "" : " (read only)");
    append_to_list(text, capacity, used, name, i, count);
  }
}

void machine_list(char* text, std::size_t capacity) {
  std::size_t count = 0, used = 0;
  const TapeMachine* machines = all_machines(count);
  text[0] = '\0';
  for (std::size_t i = 0; i < count; ++i) append_to_list(text, capacity, used, machines[i].name, i, count);
}

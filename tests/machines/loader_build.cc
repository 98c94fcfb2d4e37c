// Where a build's read point goes: the delay loop of DJNZ (13 T a turn)
// and up to 12 NOPs (4 T each) make any count of T-states above 52.
#include "machines/loader_build.h"

#include <cctype>
#include <cmath>

bool plan_build(const TestMachine& m, bool late, LoaderBuild& b) {
  const ReadWindow* window = machine_window(m);
  if (window == nullptr) return false;
  const double t_per_us = m.clock_hz / 1e6;
  const unsigned fixed = read_point_fixed_t(m), period = poll_period_t(m);
  const long first = late ? static_cast<long>(std::floor(window->to_us * t_per_us)) - static_cast<long>(period)
                          : static_cast<long>(std::ceil(window->from_us * t_per_us));
  const long delay = first - static_cast<long>(fixed);
  if (delay < 52 || first + static_cast<long>(period) > window->to_us * t_per_us ||
      first < window->from_us * t_per_us) {
    return false;
  }
  // 13 is 1 modulo 4: loops of the delay's remainder modulo 4 leave a
  // multiple of 4 for the NOPs.
  unsigned loops = static_cast<unsigned>(delay / 13);
  while (loops % 4 != static_cast<unsigned>(delay % 4)) --loops;
  b.delay_loops = loops;
  b.delay_nops = static_cast<unsigned>(delay - 13 * static_cast<long>(loops)) / 4;
  if (loops == 0 || loops > 255 || b.delay_nops > 12) return false;
  b.first_us = first / t_per_us;
  b.last_us = (first + period) / t_per_us;
  b.name = std::string(m.name) + "-";
  for (const char* c = m.rom; *c != '\0'; ++c) {
    if (*c != '-') b.name += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
  }
  b.name += late ? "-late" : "-early";
  return true;
}

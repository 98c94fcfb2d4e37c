// One build of our loader: the delay that puts its read point at one end of
// its machine's window, and the span that read point covers.
#ifndef TESTS_MACHINES_LOADER_BUILD_H_
#define TESTS_MACHINES_LOADER_BUILD_H_

#include <string>

#include "machines/test_machines.h"

struct LoaderBuild {
  std::string name;  // "mz700-1z013a-early"
  unsigned delay_loops, delay_nops;
  // The read point falls this long after the rising edge (the last not
  // reached), by where in the poll loop the edge came: the whole span inside
  // the window, at its early or at its late end.
  double first_us, last_us;
};

// Plans the build of `machine` at the late (or early) end of its window;
// false when no delay puts the span inside it.
bool plan_build(const TestMachine& machine, bool late, LoaderBuild& build);

#endif  // TESTS_MACHINES_LOADER_BUILD_H_

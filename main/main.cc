// Entry point: one executable, six command names; the name picks the formats.
// Started under its own name, mcconv, it is the front end instead.
#include <cstdio>

#include "driver/run.h"
#include "frontend/frontend.h"

namespace {

// Messages are collected and leave in one write at exit. A static buffer also
// spares the allocation and the terminal check stdio would make for its own.
char g_message_buffer[8192];

}  // namespace

int main(int argc, char* argv[]) {
  // Nothing of the front end runs before this test: the six commands start
  // as cheaply as ever.
  if (argc > 0 && is_frontend_name(argv[0])) return run_frontend(argc, argv);
  std::setvbuf(stdout, g_message_buffer, _IOFBF, sizeof g_message_buffer);
  return run_converter(argc, argv, stdout);
}

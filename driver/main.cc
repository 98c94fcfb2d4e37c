// Entry point: one executable, six command names; the name picks the formats.
#include <cstdio>

#include "driver/run.h"

namespace {

// Messages are collected and leave in one write at exit. A static buffer also
// spares the allocation and the terminal check stdio would make for its own.
char g_message_buffer[8192];

}  // namespace

int main(int argc, char* argv[]) {
  std::setvbuf(stdout, g_message_buffer, _IOFBF, sizeof g_message_buffer);
  return run_converter(argc, argv, stdout);
}

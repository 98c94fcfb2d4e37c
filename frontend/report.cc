// Problem lines on standard error.
#include "frontend/report.h"

#include <cstdio>

#include "frontend/messages.h"

// Prints problems on standard error, keeping them out of the output proper, and gives usage errors
// their status.
void report_problem(const char* file, const char* text) { std::fprintf(stderr, kFileMessage, file, text); }

int usage_error(const char* format, const char* argument, const char* second) {
  std::fprintf(stderr, format, argument, second);
  return kUsageFailure;
}

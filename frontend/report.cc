// Problem lines on standard error.
#include "frontend/report.h"

#include <cstdio>

#include "frontend/messages.h"

// What went to standard output before goes out first, so that both, sent
// to one file or pipe (2>&1), come in the order they were said.
void report_problem(const char* file, const char* text) {
  std::fflush(stdout);
  std::fprintf(stderr, kFileMessage, file, text);
}

int usage_error(const char* format, const char* argument, const char* second) {
  std::fprintf(stderr, format, argument, second);
  return kUsageFailure;
}

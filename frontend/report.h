// How the mcconv commands tell about problems: the exit status they build
// up, and the lines they print on standard error.
#ifndef FRONTEND_REPORT_H_
#define FRONTEND_REPORT_H_

// The exit status: 0 clean, 2 once a warning was given, 1 once anything
// failed (gzip's convention). A failure outranks a warning.
struct Outcome {
  int status = 0;
  void failed() { status = 1; }
  void warned() {
    if (status == 0) status = 2;
  }
};

// Prints "mcconv: FILE: TEXT" on standard error.
void report_problem(const char* file, const char* text);

// What a command returns after a wrong command line: the front end prints
// the pointer to the command's own --help and exits with 1.
constexpr int kUsageFailure = 64;

// Prints `format` (with `argument` and `second`) on standard error; returns
// kUsageFailure.
int usage_error(const char* format, const char* argument = "", const char* second = "");

#endif  // FRONTEND_REPORT_H_

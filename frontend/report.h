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

// Prints `format` (with `argument` and `second`) and the pointer to --help on standard
// error; returns the status of a usage error, 1.
int usage_error(const char* format, const char* argument = "", const char* second = "");

#endif  // FRONTEND_REPORT_H_

// The mcconv front end: the executable started under its own name.
#ifndef FRONTEND_FRONTEND_H_
#define FRONTEND_FRONTEND_H_

// True when `program` (argv[0]) names the front end: its last path component
// is "mcconv" (on Windows also "mcconv.exe", in any case).
bool is_frontend_name(const char* program);

// Runs "mcconv COMMAND ...". Returns the exit status.
int run_frontend(int argc, char* argv[]);

#endif  // FRONTEND_FRONTEND_H_

// One whole conversion, as started from the command line.
#ifndef DRIVER_RUN_H_
#define DRIVER_RUN_H_

#include <cstdio>

// Runs the converter for argv[0] (the command name, which picks the formats)
// and argv[1] (the input path); further arguments are ignored. Prints every
// message to `messages`. Returns the exit status: 0 after a conversion, 1
// otherwise. An output file is left behind only when the status is 0.
int run_converter(int argc, char* argv[], std::FILE* messages);

#endif  // DRIVER_RUN_H_

// Entry point: one executable, six command names; the name picks the formats.
#include <cstdio>

#include "driver/run.h"

int main(int argc, char* argv[]) { return run_converter(argc, argv, stdout); }

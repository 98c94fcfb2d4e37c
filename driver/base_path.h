// The base path: the input path cut at its first '.', from which both the
// output path and, for obj input, the record's name are made.
#ifndef DRIVER_BASE_PATH_H_
#define DRIVER_BASE_PATH_H_

#include <cstddef>

constexpr std::size_t kPathCapacity = 256;  // 255 characters and a NUL
constexpr std::size_t kBaseLimit = 251;     // leaves room for the longest extension

// Writes into `base` the first kBaseLimit characters of `argument`, cut at the
// first '.' that follows a character other than '.'. Leading dots are kept
// ("../game.obj" gives "../game"), and a text made only of dots is kept whole. The cut applies anywhere, directories
// included: "dir.old/x.obj" gives "dir".
void make_base_path(const char* argument, char (&base)[kPathCapacity]);

#endif  // DRIVER_BASE_PATH_H_

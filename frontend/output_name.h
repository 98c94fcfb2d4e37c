// The names mcconv gives: an output beside its input with the last
// extension replaced, and a program name from a file name.
#ifndef FRONTEND_OUTPUT_NAME_H_
#define FRONTEND_OUTPUT_NAME_H_

#include <cstddef>

// The file-name part of `path`: what follows its last folder separator ('/',
// and on Windows also '\' and a drive's ':').
const char* file_part(const char* path);

// Writes into `out` the output path for `input`: its file name with the last
// extension replaced by `suffix` and `extension` ("game.obj", "-2", ".mzt"
// gives "game-2.mzt"), in `folder` when it is not null, else in the input's
// own folder. A leading dot is no extension: ".hidden" gives ".hidden.mzt".
// Returns false when the path does not fit.
bool default_output_path(const char* input, const char* folder, const char* suffix, const char* extension, char* out,
                         std::size_t capacity);

// Writes into `suffix` the part of an output's name that tells record
// `number` of an image of `count` records from the others ("-2", as in
// "game-2.mzt"), padded with zeros to the width of `count` so that the names
// sort in the records' order: of 12, "-02". Returns its length, at most
// capacity - 1.
std::size_t write_number_suffix(int number, int count, char* suffix, std::size_t capacity);

// Writes into `name` the file name of `input` without its folder and last
// extension: "out/GAME.bin" gives "GAME".
void program_name_from_path(const char* input, char* name, std::size_t capacity);

#endif  // FRONTEND_OUTPUT_NAME_H_

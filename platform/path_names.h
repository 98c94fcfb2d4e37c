// How this system writes paths and names programs: what separates a
// path's folders, and whether a program's file is the one called `name`.
#ifndef PLATFORM_PATH_NAMES_H_
#define PLATFORM_PATH_NAMES_H_

// True when `c` ends a folder's name in a path: '/' (and on Windows '\'
// and the ':' after a drive letter).
bool is_path_separator(char c);

// What joins a folder and a file name: "/" ("\" on Windows).
const char* path_joiner();

// True when a program's file name is `name` ("mcconv"): on Windows, in any
// case, and with or without ".exe".
bool is_program_named(const char* file, const char* name);

#endif  // PLATFORM_PATH_NAMES_H_

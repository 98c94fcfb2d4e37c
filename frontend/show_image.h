// What info shows of an input: one line (or JSON object) per record, and
// the problems of each. The command line and the web page show the same.
#ifndef FRONTEND_SHOW_IMAGE_H_
#define FRONTEND_SHOW_IMAGE_H_

#include <cstdio>

#include "driver/byte_source.h"
#include "driver/format_table.h"
#include "frontend/command_line.h"

// Shows every record of `input` (called `path`), read as `from` or as what
// it looks like, with `overrides` applied, on `out`: as info's text, or as
// its JSON lines. Refusals are reported on standard error too.
void show_image(const char* path, ByteSource& input, const FormatEntry* from, const HeaderOverrides& overrides,
                bool json, std::FILE* out, Outcome& outcome);

// The JSON line of a file that could not be read at all.
void show_unreadable(const char* path, const char* reason, std::FILE* out);

#endif  // FRONTEND_SHOW_IMAGE_H_

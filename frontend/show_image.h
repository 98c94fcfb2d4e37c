// What info shows of an input: one line (or JSON object) per record, and
// the problems of each. The command line and the web page show the same.
#ifndef FRONTEND_SHOW_IMAGE_H_
#define FRONTEND_SHOW_IMAGE_H_

#include <cstdio>

#include "formats/format_table.h"
#include "frontend/header_edits.h"
#include "frontend/image_reader.h"
#include "frontend/report.h"
#include "platform/byte_source.h"

enum class ShowAs : unsigned char {
  text,  // info's lines
  json,  // info --json's objects
  // info --json's objects with the values as the text shows them ("shown"),
  // the problem lines ("problems") and the start of the data block in hex
  // with its addresses ("hex"), for the web page
  page,
};

// Showing an input record by record, for a caller that wants to do
// something between them (the web page reads a long recording so). Holds
// a 64 KiB record: kept off the stack.
struct ImageShow {
  const char* file = nullptr;
  ImageReader reader;
  RecordReport report;  // of the record shown last
  bool several = false;
  bool report_lines = false;  // a recording's programs with their report (info --report)
  ImageRecord record{};       // the record shown last
};

// Starts showing `input`, called `file`, read as `from` or as what it looks
// like; a recording's signal named after `family` (null: after its pulses).
void start_showing(ImageShow& show, const char* file, ByteSource& input, const FormatEntry* from,
                   const TapeSignal* family, unsigned channel = 0);

// Shows the next record, as show_image would. Returns false when there is
// none left. The record itself stays in show.record until the next call.
bool show_next_record(ImageShow& show, const HeaderOverrides& overrides, ShowAs form, std::FILE* out, Outcome& outcome);

// Shows every record of `input` (called `path`), read as `from` or as what
// it looks like (a recording's signal named after `family`), with
// `overrides` applied, on `out`. Refusals are reported on standard error
// too, and so is a want of memory for the show.
void show_image(const char* path, ByteSource& input, const FormatEntry* from, const TapeSignal* family,
                const HeaderOverrides& overrides, ShowAs form, std::FILE* out, Outcome& outcome);

// The JSON line of a file that could not be read at all.
void show_unreadable(const char* path, const char* reason, std::FILE* out);

#endif  // FRONTEND_SHOW_IMAGE_H_

// What a recording's programs went through, in words and as a picture: for
// each program where it starts and ends, its polarity, its level and the
// noise under it, and each doubtful place with its time and the bytes it
// touches (info --report); and an SVG of the level over time with every
// program and block marked, the pulse widths' spread and a close view of
// each damaged place (info --plot).
#ifndef FRONTEND_TAPE_REPORT_H_
#define FRONTEND_TAPE_REPORT_H_

#include <cstdio>

#include "content/sharp_characters.h"
#include "formats/mzt.h"
#include "frontend/image_reader.h"
#include "tape/level_trace.h"

// A program as the picture marks it.
struct PlottedProgram {
  int number;
  char name[kLongestSharpText * kMztNameWidth + 1];  // as text: a tape name's bytes, each up to an escape
  TapeNotes tape;
  std::size_t size;
  bool read;  // given whole
};

constexpr std::size_t kPlottedPrograms = 256;

// The recording's programs, as they are read; the trace its caller owns.
struct RecordingPicture {
  LevelTrace trace;
  std::size_t programs = 0;
  PlottedProgram program[kPlottedPrograms];
};

// A level of the trace (a peak, of 32767) in dB of full scale; -96 for 0.
double decibels(double peak);

// Where a doubtful range of a block of `size` bytes lies on the tape, in
// microseconds: its share of the data block's first copy.
double doubtful_place_us(const TapeNotes& tape, std::size_t size, const ByteRange& range);

// Keeps what the picture needs of a program just read.
void add_to_picture(RecordingPicture& picture, const RecordReport& report, const ImageRecord& record);

// The report's lines of a program just read (its report carries the
// trace), indented under its info line.
void write_program_report(const RecordReport& report, std::FILE* out);

// The same as JSON members (",\"end\":...") for its info --json object.
void write_program_report_json(const RecordReport& report, std::FILE* out);

// Writes the picture as SVG. Returns false when it could not be written.
bool write_picture(const RecordingPicture& picture, const char* title, std::FILE* out);

#endif  // FRONTEND_TAPE_REPORT_H_

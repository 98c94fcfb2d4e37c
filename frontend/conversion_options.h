// The options convert and join share, as one record, and the scan that
// fills it for either command's syntax.
#ifndef FRONTEND_CONVERSION_OPTIONS_H_
#define FRONTEND_CONVERSION_OPTIONS_H_

#include "content/basic_dialects.h"
#include "formats/format_table.h"
#include "frontend/header_edits.h"
#include "frontend/options.h"
#include "frontend/signal_options.h"
#include "tape/signal_table.h"

struct ConversionOptions {
  const FormatEntry* to = nullptr;
  const FormatEntry* from = nullptr;  // null: recognise each input
  const char* output = nullptr;       // -o
  const char* folder = nullptr;       // -d
  bool force = false;
  bool verbose = false;
  bool all_records = false;
  bool salvage = false;        // write a damaged program's best bytes, to NAME.damaged.EXT
  int record = 0;              // --record N; 0 when not given (the first)
  unsigned rate = 0;           // --rate HZ of the sound; 0 when not given
  SignalChoice signal_choice;  // --machine, --fast, --pulses
  bool unread_warned = false;  // a machine's loader will not read the sound as asked for (warned)
  // The sound's signal, from the choice: the standard one when none is given.
  TapeSignal signal = kStandardSignal;
  // --machine when reading: the family a recording's signal is named after.
  const TapeSignal* family = nullptr;
  // --from basic: the dialect of the --machine named.
  const BasicDialect* dialect = nullptr;
  HeaderOverrides overrides;
  char** files = nullptr;
  int file_count = 0;
};

// Scans the options of `command` into `options` and checks what every
// conversion needs (--to, a FILE, --load for bin). Returns -1 when the
// command should go on, else the exit status (0 after --help, 1 after a
// usage error, already reported).
int parse_conversion_options(const CommandSyntax& command, int argc, char* argv[], ConversionOptions& options);

// Takes --from FORMAT for `command`, which reads records (info, list):
// refuses, with `no_header` for a format without one (a raw binary) and a
// pointer to convert for a listing to tokenise. False after reporting.
bool take_record_format(const char* command, const char* value, const char* no_header, const FormatEntry*& format);

// Takes the N of --record N (1 to kRecordLimit); false after reporting a bad one.
bool take_record_number(const char* text, int& record);

#endif  // FRONTEND_CONVERSION_OPTIONS_H_

// The warnings about the records after the one convert or list was asked
// for: those it leaves out, and a recording that ends inside one.
#ifndef FRONTEND_RECORDS_LEFT_H_
#define FRONTEND_RECORDS_LEFT_H_

#include "frontend/image_reader.h"
#include "frontend/report.h"

// Warns of the records in `left` that `more_format` ("%d more record%s
// ignored") counts, and of a recording that ends inside a program, or after
// its header: that program is lost, and a tape copied whole would have it.
void warn_of_records_left(const char* input, const RecordsLeft& left, const char* more_format, Outcome& outcome);

#endif  // FRONTEND_RECORDS_LEFT_H_

// What a reader tells its caller besides the record: why it refused the
// input, or how much of the declared data block the input really held.
#ifndef FORMATS_READ_RESULT_H_
#define FORMATS_READ_RESULT_H_

#include <cstddef>

enum class ReadStatus : unsigned char {
  accepted,         // the header matched; SIZE is set
  too_short,        // fewer bytes than the header needs (`length` says how many)
  wrong_marker,     // p6: bytes 0-2 are not 0xD3 0xD3 0xD3
  no_sos_line,      // obj: the file does not start with "_SOS"
  too_few_numbers,  // obj: "_SOS" is not followed by three hexadecimal numbers
};

struct ReadResult {
  ReadStatus status;
  // accepted: the data bytes the input held (at most SIZE; the rest are
  // zeros). too_short: the bytes the input held.
  std::size_t length;
};

#endif  // FORMATS_READ_RESULT_H_

// basic: a BASIC program typed as text, the listing `mcconv list` prints,
// read into the program its machine stores (the dialect is the caller's
// choice, in the reader's state: nothing in a listing tells it).
#ifndef FORMATS_BASIC_TEXT_H_
#define FORMATS_BASIC_TEXT_H_

#include "formats/image_record.h"
#include "formats/read_result.h"
#include "formats/reader_state.h"
#include "platform/byte_source.h"

// The longest listing taken: a program of 64 KiB lists in less.
constexpr std::size_t kLongestListing = 1 << 20;

// Tokenises the whole input in the dialect of `state`; the record gets the
// dialect's attribute and load address, execution 0000. A line that cannot
// be stored is refused (bad_listing) with its number and the reason.
ReadResult basic_read_next(ByteSource& input, ImageRecord& record, ReaderState& state);

#endif  // FORMATS_BASIC_TEXT_H_

// The listing is read whole (it is text of at most a megabyte), then
// tokenised into the record's data block.
#include "formats/basic_text.h"

#include <cstdlib>

#include "content/basic_tokeniser.h"

ReadResult basic_read_next(ByteSource& input, ImageRecord& record, ReaderState& state) {
  ReadResult result(ReadStatus::bad_listing, 0);
  record.SIZE = 0;
  if (state.dialect == nullptr) return result;
  char* text = static_cast<char*>(std::malloc(kLongestListing + 1));
  if (text == nullptr) {
    result.listing.problem = static_cast<unsigned char>(TokeniseProblem::too_large);
    return result;
  }
  const std::size_t length = source_read(input, text, kLongestListing + 1);
  if (length > kLongestListing) {
    std::free(text);
    result.listing.problem = static_cast<unsigned char>(TokeniseProblem::too_large);
    return result;
  }
  // One byte short of the block's room: a block of 65,536 bytes has no SIZE.
  const TokeniseResult tokens = tokenise_basic(*state.dialect, text, length, record.data, kDataCapacity - 1);
  std::free(text);
  if (tokens.problem != TokeniseProblem::none) {
    result.listing = {static_cast<unsigned char>(tokens.problem), tokens.text_line, tokens.number, tokens.previous, {}};
    for (std::size_t i = 0; i < sizeof tokens.character; ++i) result.listing.character[i] = tokens.character[i];
    return result;
  }
  record.ATTR = static_cast<std::int32_t>(state.dialect->attribute);
  record.DTADR = static_cast<std::int32_t>(state.dialect->load);
  record.EXADR = 0;
  record.SIZE = static_cast<std::int32_t>(tokens.size);
  result.status = ReadStatus::accepted;
  result.length = tokens.size;
  return result;
}

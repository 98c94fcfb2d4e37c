// Fuzz target: the BASIC lister and tokeniser. The first byte picks the
// dialect; the rest is listed as a stored program, and tokenised as text.
// What the tokeniser stores lists as a text that tokenises and lists the
// same again. (Not always to the same bytes: an escape of a letter, "{4E}",
// lists as the letter, which is then part of a keyword.)
#include <string>

#include "content/basic_dialects.h"
#include "content/basic_listing.h"
#include "content/basic_tokeniser.h"
#include "fuzz_support.h"

namespace {

ListingResult list(const BasicDialect& dialect, const unsigned char* program, std::size_t size, std::string& text) {
  const ListingSink sink = {[](unsigned number, void* c) {
                              *static_cast<std::string*>(c) += std::to_string(number) + " ";
                              return true;
                            },
                            [](const char* piece, std::size_t length, void* c) {
                              static_cast<std::string*>(c)->append(piece, length);
                              return true;
                            },
                            [](void* c) {
                              *static_cast<std::string*>(c) += "\n";
                              return true;
                            },
                            &text};
  return list_basic(dialect, program, size, sink);
}

unsigned char g_first[65535], g_second[65535];

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t count = 0;
  const BasicDialect* dialects = all_basic_dialects(count);
  const BasicDialect& dialect = dialects[data[0] % count];
  ++data;
  --size;

  std::string listed;
  const ListingResult listing = list(dialect, data, size, listed);
  require(listing.offset <= size, "the listing stopped beyond the program");

  const TokeniseResult first =
      tokenise_basic(dialect, reinterpret_cast<const char*>(data), size, g_first, sizeof g_first);
  if (first.problem != TokeniseProblem::none) return 0;
  std::string text;
  require(list(dialect, g_first, first.size, text).stop == ListingStop::whole, "a stored program does not list whole");
  require(list(dialect, g_first, first.size, listed = std::string()).lines == first.lines, "lines lost");
  const TokeniseResult second = tokenise_basic(dialect, text.data(), text.size(), g_second, sizeof g_second);
  require(second.problem == TokeniseProblem::none, "a listing does not tokenise");
  std::string again;
  list(dialect, g_second, second.size, again);
  require(again == text, "a listing lists otherwise once tokenised");
  return 0;
}

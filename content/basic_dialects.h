// The BASIC dialects whose programs the MZ machines keep on tape: how each
// stores a line, its keywords' codes, and how its files are told apart
// (the attribute and the text area's load address together: attribute 02
// is shared by several machines' BASICs).
#ifndef CONTENT_BASIC_DIALECTS_H_
#define CONTENT_BASIC_DIALECTS_H_

#include <cstddef>

// A keyword and its code: one byte (0x97), or a prefix byte and a second
// one (0xFE81). The first row of a code is how it is listed; later rows of
// the same code are other spellings the tokeniser also takes.
struct BasicToken {
  unsigned code;
  const char* keyword;
};

struct BasicDialect {
  const char* name;        // "MZ-700 S-BASIC 1Z-013B"
  const char* machine;     // "mz700", as --machine names it
  unsigned attribute;      // the mzt header's
  unsigned load;           // the text area, where LOAD puts the program
  unsigned terminator;     // the byte that ends each stored line
  bool number_codes;       // numbers are stored coded, not as their digits
  bool european;           // FB is the pound sign
  const char* prefixes;    // bytes that start a two-byte code
  unsigned rem, data;      // the codes after which text is kept as typed, up to a ':'
  unsigned go_to, go_sub;  // the codes a line number follows (stored as one, where numbers are coded)
  const BasicToken* tokens;
  std::size_t token_count;
};

// Where a byte of a stored line stands: in code, where keywords are coded,
// or in text kept as typed (a string; REM or DATA text, up to a ':'; a
// string inside DATA, whose ':' does not end it).
enum class BasicRegion : unsigned char { code, string, remark, data, data_string };

// The region after `byte` of text in `region` (not code): a '"' opens or
// closes a string, a ':' ends REM and DATA text.
BasicRegion region_after_text(BasicRegion region, unsigned byte);

// The dialect of a record with this attribute and load address, or null.
const BasicDialect* basic_dialect_of(unsigned attribute, unsigned load);

// The dialect of the machine called `machine` ("mz80k"), or null.
const BasicDialect* find_basic_dialect(const char* machine);

// Every dialect: `count` of them.
const BasicDialect* all_basic_dialects(std::size_t& count);

// The keyword listed for `code`, or null.
const char* basic_keyword(const BasicDialect& dialect, unsigned code);

// The longest keyword of the dialect that `text` (`length` bytes) starts
// with: its table row, or null.
const BasicToken* basic_keyword_at(const BasicDialect& dialect, const char* text, std::size_t length);

// True when `byte` starts a two-byte code in the dialect.
bool is_basic_prefix(const BasicDialect& dialect, unsigned byte);

#endif  // CONTENT_BASIC_DIALECTS_H_

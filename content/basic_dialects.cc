// The token tables. Where the known listings of a dialect disagree on a
// code, the spelling chosen is the one the machines' own legends or the
// programs found bear out; the other is kept as a second spelling to type.
#include "content/basic_dialects.h"

#include <cstring>

namespace {

// MZ-80K SP-5025: one byte each. Function keywords include their "(".
// Its operators are tokens too: a stored 3D is '=' only inside text.
const BasicToken kSp5025[] = {
    {0x80, "REM"},     {0x81, "DATA"},
    {0x82, "LIST"},    {0x83, "RUN"},
    {0x84, "NEW"},     {0x85, "PRINT"},
    {0x86, "LET"},     {0x87, "FOR"},
    {0x88, "IF"},      {0x89, "GOTO"},
    {0x8A, "READ"},    {0x8B, "GOSUB"},
    {0x8C, "RETURN"},  {0x8D, "NEXT"},
    {0x8E, "STOP"},    {0x8F, "END"},
    {0x90, "ON"},      {0x91, "LOAD"},
    {0x92, "SAVE"},    {0x93, "VERIFY"},
    {0x94, "POKE"},    {0x95, "DIM"},
    {0x96, "DEF FN"},  {0x97, "INPUT"},
    {0x98, "RESTORE"}, {0x99, "CLR"},
    {0x9A, "MUSIC"},   {0x9B, "TEMPO"},
    {0x9C, "USR("},    {0x9D, "WOPEN"},
    {0x9E, "ROPEN"},   {0x9F, "CLOSE"},
    {0xA0, "BYE"},     {0xA1, "LIMIT"},
    {0xA2, "CONT"},    {0xA3, "SET"},
    {0xA4, "RESET"},   {0xA5, "GET"},
    {0xA6, "INP#"},    {0xA7, "OUT#"},
    {0xAD, "THEN"},    {0xAE, "TO"},
    {0xAF, "STEP"},    {0xB0, "><"},
    {0xB1, "<>"},      {0xB2, "=<"},
    {0xB3, "<="},      {0xB4, "=>"},
    {0xB5, ">="},      {0xB6, "="},
    {0xB7, ">"},       {0xB8, "<"},
    {0xB9, "AND"},     {0xBA, "OR"},
    {0xBB, "NOT"},     {0xBC, "+"},
    {0xBD, "-"},       {0xBE, "*"},
    {0xBF, "/"},       {0xC0, "LEFT$("},
    {0xC1, "RIGHT$("}, {0xC2, "MID$("},
    {0xC3, "LEN("},    {0xC4, "CHR$("},
    {0xC5, "STR$("},   {0xC6, "ASC("},
    {0xC7, "VAL("},    {0xC8, "PEEK("},
    {0xC9, "TAB("},    {0xCA, "SPC("},
    {0xCA, "SP("},     {0xCB, "SIZE"},
    {0xCF, "^"},       {0xCF, "\xE2\x86\x91"},
    {0xD0, "RND("},    {0xD1, "SIN("},
    {0xD2, "COS("},    {0xD3, "TAN("},
    {0xD4, "ATN("},    {0xD5, "EXP("},
    {0xD6, "INT("},    {0xD7, "LOG("},
    {0xD8, "LN("},     {0xD9, "ABS("},
    {0xDA, "SGN("},    {0xDB, "SQR("},
};

// MZ-80A SA-5510: statements are 80 and a second byte, functions and
// comparisons one byte; + - * / and ^ stay plain characters, and there is
// no '=' token.
const BasicToken kSa5510[] = {
    {0x8080, "REM"},       {0x8081, "DATA"},   {0x8084, "READ"},  {0x8085, "LIST"},   {0x8086, "RUN"},
    {0x8087, "NEW"},       {0x8088, "PRINT"},  {0x8089, "LET"},   {0x808A, "FOR"},    {0x808B, "IF"},
    {0x808C, "THEN"},      {0x808D, "GOTO"},   {0x808E, "GOSUB"}, {0x808F, "RETURN"}, {0x8090, "NEXT"},
    {0x8091, "STOP"},      {0x8092, "END"},    {0x8094, "ON"},    {0x8095, "LOAD"},   {0x8096, "SAVE"},
    {0x8097, "VERIFY"},    {0x8098, "POKE"},   {0x8099, "DIM"},   {0x809A, "DEF FN"}, {0x809B, "INPUT"},
    {0x809C, "RESTORE"},   {0x809D, "CLR"},    {0x809E, "MUSIC"}, {0x809F, "TEMPO"},  {0x80A0, "USR("},
    {0x80A1, "WOPEN"},     {0x80A2, "ROPEN"},  {0x80A3, "CLOSE"}, {0x80A4, "MON"},    {0x80A5, "LIMIT"},
    {0x80A6, "CONT"},      {0x80A7, "GET"},    {0x80A8, "INP#"},  {0x80A8, "INP@"},   {0x80A9, "OUT#"},
    {0x80A9, "OUT@"},      {0x80AA, "CURSOR"}, {0x80AB, "SET"},   {0x80AC, "RESET"},  {0x80B3, "AUTO"},
    {0x80B6, "COPY/P"},    {0x80B7, "PAGE/P"}, {0x83, "><"},      {0x84, "<>"},       {0x85, "=<"},
    {0x86, "<="},          {0x87, "=>"},       {0x88, ">="},      {0x8A, ">"},        {0x8B, "<"},
    {0x9E, "TO"},          {0x9F, "STEP"},     {0xA0, "LEFT$("},  {0xA1, "RIGHT$("},  {0xA2, "MID$("},
    {0xA3, "LEN("},        {0xA4, "CHR$("},    {0xA5, "STR$("},   {0xA6, "ASC("},     {0xA7, "VAL("},
    {0xA8, "PEEK("},       {0xA9, "TAB("},     {0xAA, "SPACE$("}, {0xAB, "SIZE"},     {0xAF, "STRING$("},
    {0xB1, "CHARACTER$("}, {0xB2, "CSR"},      {0xC0, "RND("},    {0xC1, "SIN("},     {0xC2, "COS("},
    {0xC3, "TAN("},        {0xC4, "ATN("},     {0xC5, "EXP("},    {0xC6, "INT("},     {0xC7, "LOG("},
    {0xC8, "LN("},         {0xC9, "ABS("},     {0xCA, "SGN("},    {0xCB, "SQR("},
};

// MZ-700 S-BASIC 1Z-013B: one byte 80-FD, statements after FE, functions
// after FF (without their "("). E4 is the constant pi, as the programs use it.
const BasicToken kSBasic[] = {
    {0x80, "GOTO"},      {0x81, "GOSUB"},    {0x83, "RUN"},      {0x84, "RETURN"},
    {0x85, "RESTORE"},   {0x86, "RESUME"},   {0x87, "LIST"},     {0x89, "DELETE"},
    {0x8A, "RENUM"},     {0x8A, "RENUMBER"}, {0x8B, "AUTO"},     {0x8D, "FOR"},
    {0x8E, "NEXT"},      {0x8F, "PRINT"},    {0x91, "INPUT"},    {0x93, "IF"},
    {0x94, "DATA"},      {0x95, "READ"},     {0x96, "DIM"},      {0x97, "REM"},
    {0x98, "END"},       {0x99, "STOP"},     {0x9A, "CONT"},     {0x9B, "CLS"},
    {0x9D, "ON"},        {0x9E, "LET"},      {0x9F, "NEW"},      {0xA0, "POKE"},
    {0xA1, "OFF"},       {0xA2, "MODE"},     {0xA3, "SKIP"},     {0xA4, "PLOT"},
    {0xA5, "LINE"},      {0xA6, "RLINE"},    {0xA7, "MOVE"},     {0xA8, "RMOVE"},
    {0xA9, "TRON"},      {0xAA, "TROFF"},    {0xAB, "INP#"},     {0xAD, "GET"},
    {0xAE, "PCOLOR"},    {0xAF, "PHOME"},    {0xB0, "HSET"},     {0xB1, "GPRINT"},
    {0xB2, "KEY"},       {0xB3, "AXIS"},     {0xB4, "LOAD"},     {0xB5, "SAVE"},
    {0xB6, "MERGE"},     {0xB8, "CONSOLE"},  {0xBA, "OUT#"},     {0xBA, "OUT"},
    {0xBB, "CIRCLE"},    {0xBC, "TEST"},     {0xBD, "PAGE"},     {0xC0, "ERASE"},
    {0xC1, "ERROR"},     {0xC3, "USR"},      {0xC4, "BYE"},      {0xC7, "DEF"},
    {0xCE, "WOPEN"},     {0xCF, "CLOSE"},    {0xD0, "ROPEN"},    {0xD9, "KILL"},
    {0xE0, "TO"},        {0xE1, "STEP"},     {0xE2, "THEN"},     {0xE3, "USING"},
    {0xE4, "\xCF\x80"},  {0xE6, "TAB"},      {0xE7, "SPC"},      {0xEB, "OR"},
    {0xEC, "AND"},       {0xEE, "><"},       {0xEF, "<>"},       {0xF0, "=<"},
    {0xF1, "<="},        {0xF2, "=>"},       {0xF3, ">="},       {0xF4, "="},
    {0xF5, ">"},         {0xF6, "<"},        {0xF7, "+"},        {0xF8, "-"},
    {0xFB, "/"},         {0xFC, "*"},        {0xFD, "^"},        {0xFD, "\xE2\x86\x91"},
    {0xFE81, "SET"},     {0xFE82, "RESET"},  {0xFE83, "COLOR"},  {0xFEA2, "MUSIC"},
    {0xFEA3, "TEMPO"},   {0xFEA4, "CURSOR"}, {0xFEA5, "VERIFY"}, {0xFEA6, "CLR"},
    {0xFEA7, "LIMIT"},   {0xFEAE, "BOOT"},   {0xFF80, "INT"},    {0xFF81, "ABS"},
    {0xFF82, "SIN"},     {0xFF83, "COS"},    {0xFF84, "TAN"},    {0xFF85, "LN"},
    {0xFF86, "EXP"},     {0xFF87, "SQR"},    {0xFF88, "RND"},    {0xFF89, "PEEK"},
    {0xFF8A, "ATN"},     {0xFF8B, "SGN"},    {0xFF8C, "LOG"},    {0xFF8D, "PAI"},
    {0xFF8E, "PAI"},     {0xFF8F, "RAD"},    {0xFF95, "EOF"},    {0xFF9E, "JOY"},
    {0xFFA0, "CHR$"},    {0xFFA1, "STR$"},   {0xFFA2, "HEX$"},   {0xFFAB, "ASC"},
    {0xFFAC, "LEN"},     {0xFFAD, "VAL"},    {0xFFB3, "ERN"},    {0xFFB4, "ERL"},
    {0xFFB5, "SIZE"},    {0xFFBA, "LEFT$"},  {0xFFBB, "RIGHT$"}, {0xFFBC, "MID$"},
    {0xFFC3, "STRING$"}, {0xFFC4, "TI$"},    {0xFFC7, "FN"},
};

// Each row fills the fields of BasicDialect by position, so a field added or moved there must be
// added or moved here too. The four codes after the prefixes (REM, DATA, GOTO, GOSUB) must be
// written as in the dialect's token table, because list_body compares them with the whole code
// read: SA-5510 needs 0x808D for GOTO, prefix included. The table pointer and the sizeof that
// counts its rows must name the same array, or the searches below stop early or run past its end.
const BasicDialect kDialects[] = {
    {"MZ-80K SP-5025", "mz80k", 0x02, 0x4806, 0x0D, false, false, "", 0x80, 0x81, 0x89, 0x8B, kSp5025,
     sizeof kSp5025 / sizeof kSp5025[0]},
    {"MZ-80A SA-5510", "mz80a", 0x02, 0x505C, 0x0D, false, false, "\x80", 0x8080, 0x8081, 0x808D, 0x808E, kSa5510,
     sizeof kSa5510 / sizeof kSa5510[0]},
    {"MZ-700 S-BASIC 1Z-013B", "mz700", 0x05, 0x6BCF, 0x00, true, true, "\xFE\xFF", 0x97, 0x94, 0x80, 0x81, kSBasic,
     sizeof kSBasic / sizeof kSBasic[0]},
};

}  // namespace

// Both values have to match, since the attribute alone is ambiguous: 0x02 with 0x4806 gives the
// mz80k row, 0x02 with 0x505C the mz80a row, and 0x02 with any other address gives null. The first
// matching row wins, so a new dialect needs a pair of its own. The result points into the static
// table: it stays valid for the whole run and is not to be freed.
const BasicDialect* basic_dialect_of(unsigned attribute, unsigned load) {
  for (const BasicDialect& dialect : kDialects) {
    if (dialect.attribute == attribute && dialect.load == load) return &dialect;
  }
  return nullptr;
}

// The match is exact and case-sensitive, so "mz700" is found but "MZ700" gives null. `machine`
// must be a terminated string, not null.
const BasicDialect* find_basic_dialect(const char* machine) {
  for (const BasicDialect& dialect : kDialects) {
    if (std::strcmp(dialect.machine, machine) == 0) return &dialect;
  }
  return nullptr;
}

// The rows lie side by side in table order, so a caller may index the result from 0 to count - 1.
// The count comes from the array's size and follows when a row is added.
const BasicDialect* all_basic_dialects(std::size_t& count) {
  count = sizeof kDialects / sizeof kDialects[0];
  return kDialects;
}

// A two-byte code is passed as prefix * 256 + second byte, so FE 81 is looked up as 0xFE81 and
// gives "SET". Null is an ordinary answer: for 0x82 in S-BASIC it makes the listing write the
// escape {82}.
const char* basic_keyword(const BasicDialect& dialect, unsigned code) {
  for (std::size_t i = 0; i < dialect.token_count; ++i) {
    // Stopping at the first match makes row order matter where a code has several spellings: 0xCA
    // in SP-5025 lists as "SPC(" because that row stands before "SP(".
    if (dialect.tokens[i].code == code) return dialect.tokens[i].keyword;
  }
  return nullptr;
}

// Every row is tried, so the longest match does not depend on table order: "RENUMBER" first
// matches "RENUM" (5 characters), then the longer row replaces it (8). Nothing checks for a word
// boundary after the keyword, so "GOTO10" yields GOTO.
const BasicToken* basic_keyword_at(const BasicDialect& dialect, const char* text, std::size_t length) {
  const BasicToken* best = nullptr;
  std::size_t best_length = 0;
  for (std::size_t i = 0; i < dialect.token_count; ++i) {
    const std::size_t n = std::strlen(dialect.tokens[i].keyword);
    // The strict > keeps the earlier row on a tie: "PAI" stands under both 0xFF8D and 0xFF8E and
    // yields 0xFF8D. The length test must come before memcmp, because `text` need not be
    // terminated and a longer keyword would be compared past its end.
    if (n > best_length && n <= length && std::memcmp(text, dialect.tokens[i].keyword, n) == 0) {
      best = &dialect.tokens[i];
      best_length = n;
    }
  }
  return best;
}

// In the S-BASIC body 94 '1' ',' '"' ':' '"' ':' 98, the first quote turns data into data_string,
// the ':' inside changes nothing, the second quote returns to data and the last ':' to code, so 98
// lists as END.
BasicRegion region_after_text(BasicRegion region, unsigned byte) {
  if (byte == '"') {
    // A quote in a remark changes nothing, so a ':' after it still ends the REM text. Code comes
    // back unchanged as well: list_body itself opens the string when it meets a quote there.
    return region == BasicRegion::string        ? BasicRegion::code
           : region == BasicRegion::data        ? BasicRegion::data_string
           : region == BasicRegion::data_string ? BasicRegion::data
                                                : region;
  }
  if (byte == ':' && (region == BasicRegion::remark || region == BasicRegion::data)) return BasicRegion::code;
  return region;
}

// `byte` is expected in the range 0 to 255, as strchr converts it to char and would drop higher
// bits.
bool is_basic_prefix(const BasicDialect& dialect, unsigned byte) {
  // strchr also finds the terminator of the string it searches, so without the zero test a 00 byte
  // would count as a prefix in every dialect, and code_at would swallow the byte after it.
  return byte != 0 && std::strchr(dialect.prefixes, static_cast<int>(byte)) != nullptr;
}

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/basic_dialects.h"
#include "content/basic_listing.h"
#include "content/basic_numbers.h"
#include "content/basic_tokeniser.h"
#include "content/sharp_characters.h"

namespace {

using Bytes = std::vector<unsigned char>;

const BasicDialect& dialect(const char* machine) { return *find_basic_dialect(machine); }

struct Listing {
  std::string text;
  ListingResult result;
};

Listing list(const BasicDialect& d, const Bytes& program) {
  Listing listing;
  ListingSink sink = {[](unsigned number, void* c) {
                        *static_cast<std::string*>(c) += std::to_string(number) + " ";
                        return true;
                      },
                      [](const char* text, std::size_t length, void* c) {
                        static_cast<std::string*>(c)->append(text, length);
                        return true;
                      },
                      [](void* c) {
                        *static_cast<std::string*>(c) += "\n";
                        return true;
                      },
                      &listing.text};
  listing.result = list_basic(d, program.data(), program.size(), sink);
  return listing;
}

Bytes tokenise(const BasicDialect& d, const std::string& text, TokeniseResult* result = nullptr) {
  Bytes out(65536);
  const TokeniseResult r = tokenise_basic(d, text.data(), text.size(), out.data(), out.size());
  if (result != nullptr) *result = r;
  out.resize(r.size);
  return out;
}

// A stored line: length, number, body, terminator.
Bytes line(unsigned number, const Bytes& body, unsigned char terminator) {
  const std::size_t length = body.size() + 5;
  Bytes bytes;
  for (std::size_t value : {length, length >> 8, std::size_t{number}, std::size_t{number} >> 8}) {
    bytes.push_back(static_cast<unsigned char>(value));
  }
  for (unsigned char byte : body) bytes.push_back(byte);
  bytes.push_back(terminator);
  return bytes;
}

Bytes program(std::vector<Bytes> lines) {
  Bytes bytes;
  for (const Bytes& l : lines) {
    for (unsigned char byte : l) bytes.push_back(byte);
  }
  bytes.push_back(0);
  bytes.push_back(0);
  return bytes;
}

TEST(BasicDialects, AreToldByAttributeAndLoadAddressTogether) {
  EXPECT_STREQ("mz700", basic_dialect_of(0x05, 0x6BCF)->machine);
  EXPECT_STREQ("mz80k", basic_dialect_of(0x02, 0x4806)->machine);
  EXPECT_STREQ("mz80a", basic_dialect_of(0x02, 0x505C)->machine);
  EXPECT_EQ(nullptr, basic_dialect_of(0x02, 0x0000));  // the MZ-2000's BASIC: another token set
  EXPECT_EQ(nullptr, basic_dialect_of(0x01, 0x4806));
  EXPECT_EQ(nullptr, find_basic_dialect("mz2000"));
}

TEST(BasicNumbers, FiveByteConstantsAsTheProgramsHoldThem) {
  const struct {
    double value;
    Bytes bytes;
    const char* text;
  } cases[] = {
      {0, {0, 0, 0, 0, 0}, "0"},
      {1, {0x81, 0, 0, 0, 0}, "1"},
      {3, {0x82, 0x40, 0, 0, 0}, "3"},
      {6, {0x83, 0x40, 0, 0, 0}, "6"},
      {180, {0x88, 0x34, 0, 0, 0}, "180"},
      {53766, {0x90, 0x52, 0x06, 0, 0}, "53766"},
      {0.5, {0x80, 0, 0, 0, 0}, ".5"},
      {-1, {0x81, 0x80, 0, 0, 0}, "-1"},
      {1e20, {0xC3, 0x2D, 0x78, 0xEB, 0xC6}, "1E+20"},
  };
  for (const auto& c : cases) {
    unsigned char bytes[kBasicFloatSize];
    ASSERT_TRUE(encode_basic_float(c.value, bytes)) << c.text;
    EXPECT_EQ(c.bytes, Bytes(bytes, bytes + kBasicFloatSize)) << c.text;
    if (c.value != 1e20) {  // the one the five bytes do not hold exactly
      EXPECT_EQ(c.value, decode_basic_float(c.bytes.data())) << c.text;
    }
    char text[24];
    EXPECT_EQ(std::string(c.text), std::string(text, basic_float_text(c.bytes.data(), text)));
  }
  unsigned char bytes[kBasicFloatSize];
  EXPECT_FALSE(encode_basic_float(1e39, bytes));  // beyond the exponent byte
  EXPECT_FALSE(encode_basic_float(HUGE_VAL, bytes));
  ASSERT_TRUE(encode_basic_float(0.1, bytes));  // not exact: the shortest text that gives the bytes back
  char text[24];
  EXPECT_EQ(".1", std::string(text, basic_float_text(bytes, text)));
  ASSERT_TRUE(encode_basic_float(50, bytes));
  EXPECT_EQ(".5E+2", std::string(text, basic_float_text(bytes, text, FloatForm::fraction)));
}

TEST(BasicListing, ListsEachDialectsStoredLines) {
  // "740 GOTO 10" as S-BASIC stores it, the line number after GOTO coded.
  EXPECT_EQ("740 GOTO 10\n",
            list(dialect("mz700"), {0x0A, 0x00, 0xE4, 0x02, 0x80, 0x20, 0x0B, 0x0A, 0x00, 0x00, 0x00, 0x00}).text);
  const struct {
    const char* machine;
    Bytes program;
    const char* listing;
  } cases[] = {
      // MZ-80K: operators are tokens; numbers are their digits.
      {"mz80k", program({line(10, {0x85, 0x20, 0x41, 0xB6, '1', '.', '5', 0xBC, 0xC4, '6', '5', ')'}, 0x0D)}),
       "10 PRINT A=1.5+CHR$(65)\n"},
      // REM text is kept up to a ':', tokens again after it; lower-case letters.
      {"mz80k", program({line(9999, {0x80, ' ', 0x96, 0x98, 0x92, '=', ':', 'T', 'I', 0xB6, '1'}, 0x0D)}),
       "9999 REM the=:TI=1\n"},
      // A string keeps graphic bytes as escapes, and 5E as the up arrow.
      {"mz80k", program({line(20, {0x85, '"', 0x16, 0x5E, 0x7B, '"'}, 0x0D)}), "20 PRINT\"{16}\xE2\x86\x91{7B}\"\n"},
      // MZ-80A: statements after 80; '+' is a plain character.
      {"mz80a", program({line(5, {0x80, 0x88, ' ', 'A', '+', 0xB1, '(', '1', ')'}, 0x0D)}),
       "5 PRINT A+CHARACTER$((1)\n"},
      // S-BASIC: FF functions without their "(", coded numbers, the pound sign in REM.
      {"mz700",
       program({line(220, {'P', '1', 0xF4, 0xE4, ':', 'H', 0xF4, 0xFF, 0xA1, '(', 0x15, 0x88, 0x34, 0, 0, 0, ')'}, 0),
                line(230, {0x97, ' ', 0xFB, '3', ':', 0x8F, 0x11, 0x00, 0xD0}, 0)}),
       "220 P1=\xCF\x80:H=STR$(180)\n230 REM \xC2\xA3"
       "3:PRINT$D000\n"},
      // A code no keyword has, after a prefix or alone, is escaped.
      {"mz700", program({line(1, {0xFE, 0x99, 0x82, 0xFF, 0x90}, 0)}), "1 {FE}STOP{82}{FF}{90}\n"},
      // DATA text up to a ':' outside quotes.
      {"mz700", program({line(2, {0x94, '1', ',', '"', ':', '"', ':', 0x98}, 0)}), "2 DATA1,\":\":END\n"},
      // Outside text a byte from 80 up that no keyword has is escaped, even
      // where a string would show it as a lower-case letter.
      {"mz80k", program({line(3, {0xAA, 0xB6, '"', 0xAA, '"'}, 0x0D)}), "3 {AA}=\"f\"\n"},
      {"mz80a", program({line(2, {0xB8, '@'}, 0x0D)}), "2 {B8}@\n"},
      {"mz700", program({line(2, {0x92, ':', 0x97, 0x92}, 0)}), "2 {92}:REMe\n"},
  };
  for (const auto& c : cases) {
    const Listing listing = list(dialect(c.machine), c.program);
    EXPECT_EQ(c.listing, listing.text);
    EXPECT_EQ(ListingStop::whole, listing.result.stop) << c.listing;
  }
}

TEST(BasicListing, AProgramThatStopsShortIsListedUpToTheFault) {
  const Bytes good = line(10, {0x8F}, 0);
  const struct {
    Bytes program;
    ListingStop stop;
    std::size_t offset, lines;
  } cases[] = {
      {good, ListingStop::no_end_marker, 6, 1},                               // no 00 00
      {Bytes(good.begin(), good.end() - 1), ListingStop::broken_link, 0, 0},  // the line reaches past the end
      {program({good, {3, 0, 20, 0}}), ListingStop::broken_link, 6, 1},       // a length too short for a line
      {{}, ListingStop::no_end_marker, 0, 0},
  };
  for (const auto& c : cases) {
    const Listing listing = list(dialect("mz700"), c.program);
    EXPECT_EQ(c.stop, listing.result.stop);
    EXPECT_EQ(c.offset, listing.result.offset);
    EXPECT_EQ(c.lines, listing.result.lines);
    EXPECT_EQ(c.lines == 0 ? "" : "10 PRINT\n", listing.text);
  }
}

TEST(BasicTokeniser, StoresLinesAsTheMachinesDo) {
  EXPECT_EQ(Bytes({0x0A, 0x00, 0xE4, 0x02, 0x80, 0x20, 0x0B, 0x0A, 0x00, 0x00, 0x00, 0x00}),
            tokenise(dialect("mz700"), "740 GOTO 10\n"));
  EXPECT_EQ(program({line(10, {0x80, ' ', '*', '*'}, 0x0D), line(20, {0x89, '1', '0'}, 0x0D)}),
            tokenise(dialect("mz80k"), "10 REM **\r\n\n20 GOTO10"));
  // Keywords inside strings, REM and DATA stay as typed; lower-case letters get their codes.
  EXPECT_EQ(program({line(1, {0x85, '"', 'P', 'R', 'I',  'N', 'T', '=', '"', ':', 0x80, 'G', 'O',
                              'T',  'O', '=', ':', 0x81, '-', '4', '1', ':', 'A', 0xB6, 0xA1},
                          0x0D)}),
            tokenise(dialect("mz80k"), "1 PRINT\"PRINT=\":REMGOTO=:DATA-41:A={A1}"));
  // S-BASIC: every number coded; digits of a name are not a number; $hex; ON ... GOTO's list.
  EXPECT_EQ(program({line(5, {'A',  '1', 0xF4, 0x15, 0x82, 0x40, 0, 0,   0,    ':',  0x9D, 'X', 0x80,
                              0x0B, 10,  0,    ',',  0x0B, 20,   0, ':', 0xA0, 0x11, 0x00, 0xD0},
                          0)}),
            tokenise(dialect("mz700"), "5 A1=3:ONXGOTO10,20:POKE$D000"));
}

TEST(BasicTokeniser, ListingTheProgramGivesTheTextBack) {
  const struct {
    const char* machine;
    const char* text;
  } cases[] = {
      {"mz80k",
       "10 REM *** HELLO ***\n20 FOR I=1 TO 10 STEP 2:PRINT \"Hi \";I:NEXT I\n30 IF A<>B THEN 10\n"
       "40 DATA 17,-41,\"a:b\"\n50 PRINT CHR$(65);TAB(5);\"{16}\"\n60 DEF FNA(X)=X^2\n"},
      {"mz80a",
       "1 PRINT A+B*C/D\xE2\x86\x91"
       "2\n2 CURSOR 5,5:PRINT CHARACTER$(65)\n3 GOSUB 100:RETURN\n"},
      {"mz700",
       "100 X=1.5E+20:Y=.001:Z=$D000:GOTO 100\n110 ON A GOSUB 10,20,30\n120 REM \xC2\xA3"
       "5\n"
       "130 PRINT LEFT$(A$,2);\xCF\x80;SIN(RAD(180))\n140 MUSIC \"C5D5E5\":COLOR 1,2,3\n150 \n"
       // A constant where a line number is read lists as a fraction, not
       // as the digits of one ("GOSUB5000000" is a line number too large).
       "160 GOSUB.5E+7:GOTO 10, .5E+1\n"},
  };
  for (const auto& c : cases) {
    TokeniseResult result;
    const Bytes stored = tokenise(dialect(c.machine), c.text, &result);
    ASSERT_EQ(TokeniseProblem::none, result.problem) << c.text << " line " << result.text_line;
    const Listing listing = list(dialect(c.machine), stored);
    EXPECT_EQ(c.text, listing.text);
    EXPECT_EQ(ListingStop::whole, listing.result.stop);
  }
}

// What the tokeniser stores from any text (escapes give any byte) lists as
// a text that it takes again and that lists the same once more.
TEST(BasicTokeniser, AStoredProgramListsAsTextThatTokenisesBack) {
  const struct {
    const char* machine;
    const char* typed;
    const char* listing;
  } cases[] = {
      {"mz80a", "2{b8}@", "2 {B8}@\n"},  // a byte no keyword has
      {"mz700", "2{92}9", "2 {92}9\n"},
      {"mz80k", "0:0{AC}:={AA}", "0 :0{AC}:={AA}\n"},
      // S-BASIC: a coded number whose text would read back as another, or
      // as part of a name, lists as the escapes of its bytes: a line
      // number's code where no GOTO reads it, beside a constant; a constant
      // after a name's letter; a $ constant before a letter A to F.
      {"mz700", "4:0-{0C}>]0", "4 :0-{0C}{F5}{5D}0\n"},
      {"mz700", "1X=1{0C}1", "1 X=.1E+1{0C}{15}{81}{00}{00}{00}{00}\n"},
      {"mz700", "0F{50}0.5", "0 FP{15}{80}{00}{00}{00}{00}\n"},
      {"mz700", "2$202{41}", "2 {11}{02}{02}A\n"},
      {"mz700", "3GOTO10{0B}{14}{00}", "3 GOTO10{0B}{14}{00}\n"},
      // And so does a digit outside a name, or a '$' before A to F: they
      // would be read as a constant. In a name a digit is itself.
      {"mz700", "5{31}.:{24}A:A{31}", "5 {31}.:{24}A:A1\n"},
      // Text that starts with A to F, a keyword's too, after a $ constant.
      {"mz700", "2$202{94}", "2 {11}{02}{02}DATA\n"},
      {"mz700", "2{24}{94}", "2 {24}DATA\n"},
      // Characters that would spell a keyword where they stand: 5E is the
      // arrow, a spelling of the power sign; letters, alone or with the
      // keyword after them.
      {"mz80k", "1{5E}", "1 {5E}\n"},
      {"mz700", "1{5E}", "1 {5E}\n"},
      {"mz80k", "1{52}EM{AA}", "1 {52}EM{AA}\n"},
      {"mz700", "1T{EB}.5", "1 {54}OR.5\n"},
      // A coded number's escapes hold a 22, which opens no string.
      {"mz700", "2{11}{22}{00}A:PRINT", "2 {11}{22}{00}A:PRINT\n"},
  };
  for (const auto& c : cases) {
    TokeniseResult result;
    const Bytes stored = tokenise(dialect(c.machine), c.typed, &result);
    ASSERT_EQ(TokeniseProblem::none, result.problem) << c.typed;
    const std::string listing = list(dialect(c.machine), stored).text;
    EXPECT_EQ(c.listing, listing) << c.typed;
    const Bytes again = tokenise(dialect(c.machine), listing, &result);
    EXPECT_EQ(TokeniseProblem::none, result.problem) << listing;
    EXPECT_EQ(listing, list(dialect(c.machine), again).text);
  }
}

TEST(BasicTokeniser, RefusesWhatItCannotStoreWithTheLine) {
  const struct {
    const char* machine;
    const char* text;
    TokeniseProblem problem;
    std::size_t text_line;
  } cases[] = {
      {"mz80k", "10 PRINT\nPRINT\n", TokeniseProblem::no_line_number, 2},
      {"mz80k", "20 A\n10 B\n", TokeniseProblem::not_ascending, 2},
      {"mz80k", "10 A\n10 B\n", TokeniseProblem::not_ascending, 2},
      {"mz80k", "65536 A\n", TokeniseProblem::line_number_too_large, 1},
      {"mz80k", "10 PRINT \"~\"\n", TokeniseProblem::no_sharp_code, 1},
      {"mz80k", "10 PRINT \"\xE2\x82\xAC\"\n", TokeniseProblem::no_sharp_code, 1},  // no euro sign
      {"mz80k", "10 PRINT \"\xC2\xA3\"\n", TokeniseProblem::no_sharp_code, 1},      // the pound sign is the MZ-700's
      {"mz80k", "10 PRINT \"{G0}\"\n", TokeniseProblem::bad_escape, 1},
      {"mz700", "10 A=1E+99\n", TokeniseProblem::number_too_large, 1},
      {"mz700", "10 A=1.5E+2000\n", TokeniseProblem::number_too_large, 1},  // beyond a double, too
      {"mz700", "10 A=$12345\n", TokeniseProblem::number_too_large, 1},
      {"mz700", "10 A=$D0150\n", TokeniseProblem::number_too_large, 1},
      {"mz700", "10 GOTO 70000\n", TokeniseProblem::number_too_large, 1},
      {"mz80k", "10 \tA\n", TokeniseProblem::no_sharp_code, 1},
      {"mz700", "10 a=1\n", TokeniseProblem::keyword_code, 1},  // A1 outside a string is OFF
      {"mz80k", "10 PRINT A:REM a\n20 b\n", TokeniseProblem::keyword_code, 2},
  };
  for (const auto& c : cases) {
    TokeniseResult result;
    tokenise(dialect(c.machine), c.text, &result);
    EXPECT_EQ(c.problem, result.problem) << c.text;
    EXPECT_EQ(c.text_line, result.text_line) << c.text;
  }
  TokeniseResult result;
  unsigned char small[7];  // one short of the 6 bytes of the line and the end marker
  result = tokenise_basic(dialect("mz80k"), "10 PRINT\n", 9, small, sizeof small);
  EXPECT_EQ(TokeniseProblem::too_large, result.problem);
}

TEST(SharpCharacters, ReadBackWhatTheyWrite) {
  for (unsigned byte = 0; byte < 256; ++byte) {
    for (bool european : {false, true}) {
      char text[kLongestSharpText];
      const std::size_t length = sharp_text(byte, european, text);
      unsigned back = 0x100;
      EXPECT_EQ(length, read_sharp_character(text, length, european, back)) << byte;
      EXPECT_EQ(byte, back);
    }
  }
  unsigned byte = 0;
  EXPECT_EQ(0u, read_sharp_character("{A", 2, false, byte));
  EXPECT_EQ(0u, read_sharp_character("~", 1, false, byte));
}

}  // namespace

/*
 * Checks the decoder on pulses rather than on sound. Each layout string is expanded into a list of
 * pulses, which go one by one into a fresh decoder with a running clock. Once the end of the
 * recording has been announced, the finished programs are taken out as copies. The table test then
 * compares the first program of each layout with the header and data blocks that the layout was
 * built from.
 */
#include "tape/programs.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "tape/runs.h"
#include "tape/tape_test_support.h"

namespace {

// The pulses of a program, written as a string of its parts: "S1000" is
// 1,000 shorts, "L40" 40 longs, "G" a silence, "[H]" the header block
// with its checksum, "[D]" the data block's.
void add_block(std::vector<Pulse>& out, const ByteVector& bytes) {
  // A byte is a long, then its eight bits from the highest down, long for 1 and short for 0: A5h
  // gives L, then L S L S S L S L.
  for (unsigned char b : with_checksum(bytes)) {
    out.push_back(kLong);
    for (int bit = 7; bit >= 0; --bit) out.push_back((b >> bit & 1) != 0 ? kLong : kShort);
  }
}

// Reads the layout from left to right; a letter with no number after it counts once, and any
// letter but S and L becomes a silence.
std::vector<Pulse> pulses_of(const std::string& text, const TestProgram& p) {
  std::vector<Pulse> out;
  for (std::size_t i = 0; i < text.size();) {
    const char c = text[i++];
    if (c == ' ') continue;
    if (c == '[') {
      add_block(out, text[i] == 'H' ? p.header : p.data);
      i += 2;
      continue;
    }
    std::size_t count = 1;
    if (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) {
      // stoul stops at the first character that is no digit but doesn't move i, so the loop below
      // steps over the number.
      count = std::stoul(text.substr(i));
      while (i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]))) ++i;
    }
    out.insert(out.end(), count, c == 'S' ? kShort : c == 'L' ? kLong : kGone);
  }
  return out;
}

// The programs these pulses make, each pulse as long as its kind in the
// standard signal at 11,025 samples a second.
std::vector<ReadProgram> programs_from(const std::vector<Pulse>& pulses) {
  auto d = std::make_unique<TapeDecoder>();
  start_decoding(*d, 11025, decoder_kernels());
  // Time is in samples, not microseconds: a short of 5.56 samples at 11,025 a second is about 504
  // us, a silence of 2,000 about 0.18 s.
  double at = 0;
  std::vector<ReadProgram> read;
  for (Pulse pulse : pulses) {
    on_pulse(*d, pulse, at);
    at += pulse == kLong ? 10.56 : pulse == kShort ? 5.56 : 2000;
    // No samples pass through the edge finder here, so its last edge is set by hand to the end of
    // each pulse.
    d->edges.finder.last_edge = at;
  }
  d->edges.finder.sample = static_cast<std::uint64_t>(at) + 20000;  // a silence after the last
  finish_decoding(*d);
  while (const DecodedProgram* p = ready_program(*d)) {
    // The header and data are copied into vectors because the decoder is gone when this function
    // returns.
    read.push_back({p->problem, p->at_us, p->header_copy, p->data_copy, p->short_pulse_us, p->header_once,
                    ByteVector(p->header, p->header + kTapeHeaderSize), ByteVector(p->data, p->data + p->size)});
    drop_program(*d);
  }
  return read;
}

TEST(Programs, LayoutsOfEverySignalMakeTheirProgram) {
  const TestProgram p = test_program("LAYOUT", 40, 7);
  struct Case {
    const char* what;
    const char* layout;
    TapeProblem problem;
    BlockRead data_copy;
    bool header_once;
  };
  const Case cases[] = {
      {"standard", "S22000 L40 S40 L [H] L S256 [H] L G S11000 L20 S20 L [D] L S256 [D] L", TapeProblem::none,
       BlockRead::first_copy, false},
      {"fast: each block once", "S4000 L40 S40 L [H] L G S5000 L20 S20 L [D] L", TapeProblem::none,
       BlockRead::first_copy, true},
      {"the B series': no long before a block", "S22000 L40 S41 [H] L G G S11000 L20 S21 [D] L", TapeProblem::none,
       BlockRead::first_copy, true},
      {"a late start: 1,200 shorts of the long gap",
       "S1200 L40 S40 L [H] L S256 [H] L G S11000 L20 S20 L [D] L S256 [D] L", TapeProblem::none, BlockRead::first_copy,
       false},
      {"the first data copy cut by a silence",
       "S22000 L40 S40 L [H] L S256 [H] L G S11000 L20 S20 L L S L G S256 [D] L", TapeProblem::none,
       BlockRead::second_copy, false},
      {"the recording ends after the header", "S22000 L40 S40 L [H] L S256 [H] L G", TapeProblem::cut_short,
       BlockRead::first_copy, false},
      {"the standard signal's short gap cut to 150 shorts",
       "S22000 L40 S40 L [H] L S256 [H] L G S150 L20 S20 L [D] L S256 [D] L", TapeProblem::none, BlockRead::first_copy,
       false},
      {"the fast layout's cut so", "S4000 L40 S40 L [H] L G S150 L20 S20 L [D] L", TapeProblem::none,
       BlockRead::first_copy, true},
      {"the B series' cut so", "S22000 L40 S41 [H] L G G S150 L20 S21 [D] L", TapeProblem::none, BlockRead::first_copy,
       true},
      {"a long gap of 150 shorts", "S150 L40 S40 L [H] L S256 [H] L G S11000 L20 S20 L [D] L S256 [D] L",
       TapeProblem::none, BlockRead::first_copy, false},
      {"begun inside the first program: its data block alone", "S11000 L20 S20 L [D] L S256 [D] L",
       TapeProblem::only_end, BlockRead::first_copy, false},
      {"the next program instead of the data block", "S22000 L40 S40 L [H] L S256 [H] L G S22000 L40 S40 L",
       TapeProblem::no_data_block, BlockRead::first_copy, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<ReadProgram> read = programs_from(pulses_of(c.layout, p));
    // Guards read[0] below. More programs than one are accepted, and a failure here ends the test
    // with the later rows not run.
    ASSERT_LE(1u, read.size());
    EXPECT_EQ(c.problem, read[0].problem);
    // A row with a problem is judged by that alone; its data_copy and header_once are not
    // compared.
    if (c.problem != TapeProblem::none) continue;
    EXPECT_EQ(p.header, read[0].header);
    EXPECT_EQ(p.data, read[0].data);
    EXPECT_EQ(c.data_copy, read[0].data_copy);
    EXPECT_EQ(c.header_once, read[0].header_once);
  }
}

}  // namespace

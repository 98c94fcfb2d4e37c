// Recordings of worn cassettes, as the model in cassette_model.h makes
// them: each fault alone at the strength a good deck's recording of a worn
// tape shows, and the combination an old cassette has. Each is read byte for
// byte; what is beyond repair is refused with its reason and nothing written.
#include "cassette_model.h"
#include "sound_fixture.h"

namespace {

struct DamageCase {
  const char* what;
  std::vector<Step> chain;
};

// Where the data block's copies of small_program() are, in seconds.
double first_copy_s() { return static_cast<double>(data_copies(small_program()).first_us) / 1e6; }
double second_copy_s() { return static_cast<double>(data_copies(small_program()).second_us) / 1e6; }
double copy_length_s() { return static_cast<double>(data_copies(small_program()).length_us) / 1e6; }

// What an old cassette does, all at once: 1 % flutter, 100 us of azimuth,
// 6 dB of pumping at 3 Hz, a 100 Hz to 5 kHz band, phase shift, hum 12 dB
// down, hiss 25 dB down.
std::vector<Step> old_cassette() {
  return {{Fault::flutter, 0.01, 10, 0}, {Fault::azimuth, 100, 0, 0}, {Fault::pumping, 6, 3, 0},
          {Fault::band, 100, 5000, 0},   {Fault::phase, 1000, 0, 0},  {Fault::hum, -12, 50, 0},
          {Fault::hiss, 25, 0, 0}};
}

class CassetteDamage : public Sound {
 protected:
  // Our recording of small_program() through `chain`, as case.wav.
  void record_through(const std::vector<Step>& chain, std::uint32_t seed) {
    ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-f", "-o", "p.wav", "p.mzt"}).status);
    write("case.wav", wav_of_sound(through_chain(sound_of_wav(read("p.wav")), 44100, chain, seed), 44100));
  }
};

TEST_F(CassetteDamage, EachFaultAloneAndTogetherReads) {
  const double dip_s = first_copy_s() + copy_length_s() / 4, gap_s = second_copy_s() - first_copy_s();
  const DamageCase cases[] = {
      {"a deck's band, 100 Hz to 8 kHz", {{Fault::band, 100, 8000, 0}}},
      {"a dull deck, 100 Hz to 5 kHz", {{Fault::band, 100, 5000, 0}}},
      {"head azimuth 100 us", {{Fault::azimuth, 100, 0, 0}}},
      {"print-through at -35 dB, 1.5 s", {{Fault::print_through, -35, 1.5, 0}}},
      {"tape saturation", {{Fault::saturation, 3, 0, 0}}},
      {"level pumping 6 dB at 3 Hz", {{Fault::pumping, 6, 3, 0}}},
      {"level pumping 6 dB at 8 Hz", {{Fault::pumping, 6, 8, 0}}},
      {"a step to -20 dB for 2 s and back", {{Fault::dip, -20, 2, first_copy_s() - 1}}},
      {"mains hum at -6 dB, 50 Hz", {{Fault::hum, -6, 50, 0}}},
      {"mains hum at -6 dB, 60 Hz", {{Fault::hum, -6, 60, 0}}},
      {"flutter 1 % at 10 Hz", {{Fault::flutter, 0.01, 10, 0}}},
      {"wow 3 % at 0.5 Hz", {{Fault::flutter, 0.03, 0.5, 0}}},
      {"a pitch bend, 0.9 to 1.1", {{Fault::drift, 0.9, 1.1, 0}}},
      {"a tape starting slowly, 0.7 to 1.0", {{Fault::drift, 0.7, 1.0, 0}}},
      {"speed 0.7", {{Fault::speed, 0.7, 0, 0}}},
      {"speed 0.75", {{Fault::speed, 0.75, 0, 0}}},
      {"speed 1.4", {{Fault::speed, 1.4, 0, 0}}},
      {"hiss 20 dB below", {{Fault::hiss, 20, 0, 0}}},
      {"phase shift, all-pass at 1 kHz", {{Fault::phase, 1000, 0, 0}}},
      {"a dropout to -20 dB for 0.25 s in both copies",
       {{Fault::dip, -20, 0.25, dip_s}, {Fault::dip, -20, 0.25, dip_s + gap_s}}},
      {"an old cassette: flutter, azimuth, hum, pumping, a 5 kHz band, hiss, phase", old_cassette()},
  };
  write("p.mzt", small_program());
  const Bytes expected = as_mzt("p.mzt");
  for (const DamageCase& c : cases) {
    for (std::uint32_t seed : {1u, 2u}) {
      SCOPED_TRACE(std::string(c.what) + ", seed " + std::to_string(seed));
      record_through(c.chain, seed);
      const CommandResult result = mcconv({"convert", "--to", "mzt", "-f", "-o", "case.mzt", "case.wav"});
      EXPECT_EQ(0, result.status) << result.err;
      EXPECT_TRUE(same_bytes(expected, result.status == 0 ? read("case.mzt") : Bytes()));
    }
  }
}

// The B series' signal through the same chain: its faster pulses meet the
// same deck.
TEST_F(CassetteDamage, TheBSeriesSignalReadsThroughAnOldCassette) {
  write("p.mzt", small_program());
  const Bytes expected = as_mzt("p.mzt");
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "--machine", "mz2000", "-o", "b.wav", "p.mzt"}).status);
  const std::vector<Step> chains[] = {
      {{Fault::pumping, 6, 8, 0}},
      {{Fault::hum, -6, 50, 0}},
      old_cassette(),
  };
  for (const auto& chain : chains) {
    SCOPED_TRACE(chain.size());
    write("case.wav", wav_of_sound(through_chain(sound_of_wav(read("b.wav")), 44100, chain, 1), 44100));
    const CommandResult result = mcconv({"convert", "--to", "mzt", "-f", "-o", "case.mzt", "case.wav"});
    EXPECT_EQ(0, result.status) << result.err;
    EXPECT_TRUE(same_bytes(expected, result.status == 0 ? read("case.mzt") : Bytes()));
    EXPECT_NE(std::string::npos, mcconv({"info", "case.wav"}).out.find("signal: mz80b"));
  }
}

// Where a program is said to be: where its gap begins, whatever comes
// before it on the tape (silence, hiss, another tone).
TEST_F(CassetteDamage, AProgramIsWhereItsGapBegins) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "p.wav", "p.mzt"}).status);
  const Wave program = sound_of_wav(read("p.wav"));
  const auto lead = [](double seconds, double hz) {
    Wave w(static_cast<std::size_t>(seconds * 44100));
    for (std::size_t n = 0; n < w.size() && hz > 0; ++n) w[n] = 0.8 * std::sin(2 * 3.14159265358979 * hz * n / 44100);
    return w;
  };
  struct Case {
    const char* what;
    Wave before;
    std::vector<Step> chain;
    double at;
  };
  const Case cases[] = {
      {"3 s of silence", lead(3, 0), {}, 3.0},
      {"5 s of hiss", lead(5, 0), {{Fault::hiss, 10, 0, 0}}, 5.0},
      {"4 s of a 700 Hz tone", lead(4, 700), {}, 4.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Wave w = c.before;
    w.insert(w.end(), program.begin(), program.end());
    write("lead.wav", wav_of_sound(through_chain(w, 44100, c.chain, 1), 44100));
    const CommandResult info = mcconv({"info", "--json", "lead.wav"});
    ASSERT_EQ(0, info.status) << info.err;
    const std::size_t at = info.out.find("\"at\":");
    ASSERT_NE(std::string::npos, at);
    EXPECT_NEAR(c.at, std::stod(info.out.substr(at + 5)), 0.1);
  }
}

// A dropout in a program's second data copy ends the reader's skip of it
// early (a block of more than 4,096 pulses is given from its first copy);
// the rest of that copy is no gap of the next program, which is where it
// was before.
TEST_F(CassetteDamage, AProgramAfterADropoutInTheOneBeforeIsWhereItWas) {
  const Bytes program = mzt_file(0x01, "LONG" + Bytes(13, '\r'), 0x1200, 0x1200, Bytes(2000, '\x5A'));
  write("p.mzt", program);
  ASSERT_EQ(0, mcconv({"join", "--to", "wav", "-f", "-o", "two.wav", "p.mzt", "p.mzt"}).status);
  const auto second_at = [&](const std::string& wav) {
    const CommandResult info = mcconv({"info", "--json", wav});
    EXPECT_EQ(0, info.status) << info.err;
    const std::size_t at = info.out.find("\"at\":", info.out.find("\"at\":") + 1);
    return at == std::string::npos ? -1.0 : std::stod(info.out.substr(at + 5));
  };
  const DataCopies copies = data_copies(program);
  const double second_s = static_cast<double>(copies.second_us) / 1e6;
  const double length_s = static_cast<double>(copies.length_us) / 1e6;
  const double clean = second_at("two.wav");
  ASSERT_GT(clean, second_s + length_s - 0.1);
  write("dip.wav", wav_of_sound(through_chain(sound_of_wav(read("two.wav")), 44100,
                                              {{Fault::dip, -120, 0.2, second_s + length_s / 4}}, 1),
                                44100));
  EXPECT_NEAR(clean, second_at("dip.wav"), 0.1);
}

// Beyond repair: each refused with the program's place and what is wrong,
// and nothing written.
TEST_F(CassetteDamage, WhatIsBeyondRepairIsRefusedCleanly) {
  const double dip_s = first_copy_s() + copy_length_s() / 4, gap_s = second_copy_s() - first_copy_s();
  struct Refused {
    const char* what;
    std::vector<Step> chain;
    const char* reason;
  };
  const Refused cases[] = {
      {"a dropout to silence for 0.25 s in both copies",
       {{Fault::dip, -80, 0.25, dip_s}, {Fault::dip, -80, 0.25, dip_s + gap_s}},
       "program 1 at 0:00: data checksum wrong in both copies; --salvage writes what could be read"},
      {"hiss as loud as the signal",
       {{Fault::hiss, 0, 0, 0}},
       "program 1 at 0:00: header checksum wrong in both copies"},
  };
  write("p.mzt", small_program());
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.what);
    record_through(c.chain, 1);
    std::remove((dir_ / "case.mzt").c_str());
    const CommandResult result = mcconv({"convert", "--to", "mzt", "-o", "case.mzt", "case.wav"});
    EXPECT_EQ(1, result.status);
    EXPECT_EQ(error_line("case.wav", c.reason), result.err);
    EXPECT_FALSE(exists("case.mzt"));
  }
}

// A block silenced at the same place in both copies: --salvage writes its
// best bytes to a name that says so, every byte outside the doubtful
// ranges right and every wrong one inside them; status 2. Without it,
// nothing is written.
TEST_F(CassetteDamage, SalvageGivesTheBestBytesAndSaysWhichAreDoubtful) {
  const double dip_s = first_copy_s() + copy_length_s() / 3, gap_s = second_copy_s() - first_copy_s();
  write("p.mzt", small_program());
  const Bytes expected = as_mzt("p.mzt");
  record_through({{Fault::dip, -80, 0.03, dip_s}, {Fault::dip, -80, 0.03, dip_s + gap_s}}, 1);

  const CommandResult salvaged = mcconv({"convert", "--to", "mzt", "--salvage", "case.wav"});
  EXPECT_EQ(2, salvaged.status);
  const std::string lead =
      "mcconv: case.wav: warning: program 1 at 0:00: data checksum wrong in both copies; its best bytes are in "
      "case.damaged.mzt, doubtful: ";
  ASSERT_EQ(lead, salvaged.err.substr(0, lead.size())) << salvaged.err;
  EXPECT_FALSE(exists("case.mzt"));
  const Bytes best = read("case.damaged.mzt");
  ASSERT_EQ(expected.size(), best.size());
  EXPECT_EQ(expected.substr(0, 128), best.substr(0, 128)) << "the header, read whole";
  // The ranges, "0010-001F, 0040": offsets in the data block, both ends in.
  std::vector<std::pair<unsigned, unsigned>> ranges;
  std::string listed = salvaged.err.substr(lead.size());
  for (std::size_t at = 0; at < listed.size() && listed[at] != '\n';) {
    const unsigned first = static_cast<unsigned>(std::stoul(listed.substr(at, 4), nullptr, 16));
    unsigned last = first;
    at += 4;
    if (listed[at] == '-') {
      last = static_cast<unsigned>(std::stoul(listed.substr(at + 1, 4), nullptr, 16));
      at += 5;
    }
    ranges.emplace_back(first, last);
    if (listed.compare(at, 2, ", ") == 0) at += 2;
  }
  ASSERT_FALSE(ranges.empty());
  std::size_t doubtful = 0;
  for (std::size_t i = 0; i + 128 < expected.size(); ++i) {
    bool inside = false;
    for (const auto& r : ranges) inside = inside || (i >= r.first && i <= r.second);
    doubtful += inside;
    if (!inside) {
      EXPECT_EQ(expected[128 + i], best[128 + i]) << "byte " << i << " is said to be sure";
    }
  }
  EXPECT_LT(doubtful, 12u) << "30 ms is a few bytes, not the block";

  const CommandResult json = mcconv({"info", "--json", "case.wav"});
  EXPECT_EQ(1, json.status);
  const std::string first_range =
      "\"doubtful\":[[" + std::to_string(ranges[0].first) + "," + std::to_string(ranges[0].second) + "]";
  EXPECT_NE(std::string::npos, json.out.find(first_range)) << json.out;

  const CommandResult all = mcconv({"convert", "--to", "mzt", "--salvage", "--all-records", "-d", "out", "case.wav"});
  EXPECT_EQ(2, all.status) << all.err;
  EXPECT_TRUE(same_bytes(best, read("out/case-1.damaged.mzt")));
}

// The report's figures on recordings whose faults are known: the speed,
// the polarity, where a dropout is; and the picture, well-formed and small.
TEST_F(CassetteDamage, TheReportAndThePictureSayWhatHappened) {
  write("p.mzt", small_program());
  ASSERT_EQ(0, mcconv({"convert", "--to", "wav", "-o", "p.wav", "p.mzt"}).status);
  const Wave clean = sound_of_wav(read("p.wav"));
  const auto json_number = [](const std::string& json, const std::string& key) {
    const std::size_t at = json.find("\"" + key + "\":");
    return at == std::string::npos ? -1.0 : std::stod(json.substr(at + key.size() + 3));
  };
  for (const bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "inverted" : "as written");
    Wave w = through_chain(clean, 44100, {{Fault::speed, 0.93, 0, 0}, {Fault::hiss, 30, 0, 0}}, 1);
    if (inverted) {
      for (double& v : w) v = -v;
    }
    write("slow.wav", wav_of_sound(w, 44100));
    const CommandResult json = mcconv({"info", "--report", "--json", "slow.wav"});
    ASSERT_EQ(0, json.status) << json.err;
    EXPECT_NEAR(0.93, json_number(json.out, "speed"), 0.01);
    EXPECT_NE(std::string::npos, json.out.find(inverted ? "\"polarity\":\"inverted\"" : "\"polarity\":\"normal\""));
    EXPECT_NEAR(30, -json_number(json.out, "noise_db"), 6) << json.out;
    const CommandResult text = mcconv({"info", "--report", "slow.wav"});
    EXPECT_NE(std::string::npos, text.out.find(inverted ? "  polarity: inverted (low half first)\n"
                                                        : "  polarity: as written (high half first)\n"))
        << text.out;
  }

  // A dropout at the same place in both copies: where the report puts it.
  const double dip_s = first_copy_s() + copy_length_s() / 3, gap_s = second_copy_s() - first_copy_s();
  record_through({{Fault::dip, -80, 0.03, dip_s}, {Fault::dip, -80, 0.03, dip_s + gap_s}}, 1);
  const CommandResult damaged = mcconv({"info", "--report", "--json", "--plot", "case.svg", "case.wav"});
  EXPECT_EQ(1, damaged.status);
  const std::size_t listed = damaged.out.find("\"doubtful_at\":[");
  ASSERT_NE(std::string::npos, listed) << damaged.out;
  EXPECT_NEAR(dip_s + 0.015, std::stod(damaged.out.substr(listed + 15)), 0.1) << damaged.out;
  const Bytes svg = read("case.svg");
  EXPECT_EQ("<?xml", svg.substr(0, 5));
  EXPECT_NE(std::string::npos, svg.find("<title>program 1 SOUND TEST</title>"));
  EXPECT_NE(std::string::npos, svg.find("program 1, damaged"));
  // A close view of each copy's damage, each around it, with seconds.
  for (const int copy : {1, 2}) {
    const std::string id = "<text id=\"close-" + std::to_string(copy) + "\" class=\"title\"";
    const std::size_t view = svg.find(id);
    ASSERT_NE(std::string::npos, view) << "close view " << copy;
    const std::size_t from = svg.find("damaged: ", view) + 9, to = svg.find(" s to ", from) + 6;
    const double middle = (std::stod(svg.substr(from)) + std::stod(svg.substr(to))) / 2;
    EXPECT_NEAR(copy == 1 ? dip_s : dip_s + gap_s, middle, 0.2) << "close view " << copy;
    EXPECT_NE(std::string::npos, svg.find(copy == 1 ? "in the first copy" : "in the second copy", view));
  }
  EXPECT_NE(std::string::npos, svg.find(" s</text>", svg.find("<text id=\"close-1\"")));
  if (have_tool("python3")) {
    EXPECT_EQ(0, host("python3 -c \"import xml.dom.minidom as m; m.parse('case.svg')\"")) << "well-formed XML";
  }

  // Twenty minutes: the picture stays a few hundred KB at most.
  Wave long_one(20 * 60 * 8000, 0.0);
  for (std::size_t i = 0; i < clean.size() * 8000 / 44100; ++i) long_one[i] = clean[i * 44100 / 8000];
  write("long.wav", wav_of_sound(through_chain(long_one, 8000, {{Fault::hiss, 40, 0, 0}}, 1), 8000));
  mcconv({"info", "--plot", "long.svg", "long.wav"});
  EXPECT_GT(read("long.svg").size(), 1000u);
  EXPECT_LT(read("long.svg").size(), 300000u);

  // An existing file is replaced only with --force, a picture as any other,
  // and then whole.
  for (const char* existing : {"p.mzt", "case.svg"}) {
    SCOPED_TRACE(existing);
    const Bytes before = read(existing);
    const CommandResult kept = mcconv({"info", "--plot", existing, "case.wav"});
    EXPECT_EQ(1, kept.status);
    EXPECT_NE(std::string::npos,
              kept.err.find(std::string("mcconv: ") + existing + ": already exists; --force replaces it"))
        << kept.err;
    EXPECT_TRUE(same_bytes(before, read(existing)));
  }
  for (const char* force : {"--force", "-f"}) {
    write("old.svg", "old");
    EXPECT_EQ(1, mcconv({"info", force, "--plot", "old.svg", "case.wav"}).status);  // the program is damaged
    EXPECT_EQ(svg, read("old.svg")) << force;
  }
  // Never into the recording it reads, --force or not; nor to standard
  // output, where info's own lines go.
  const Bytes recording = read("case.wav");
  const CommandResult into_input = mcconv({"info", "--force", "--plot", "case.wav", "case.wav"});
  EXPECT_EQ(1, into_input.status);
  EXPECT_NE(std::string::npos,
            into_input.err.find("mcconv: case.wav: is the input: --plot draws into a file of its own"))
      << into_input.err;
  EXPECT_TRUE(same_bytes(recording, read("case.wav")));
  EXPECT_EQ(1, mcconv({"info", "--plot", "-", "case.wav"}).status);
  const CommandResult alone = mcconv({"info", "--force", "p.mzt"});
  EXPECT_EQ(1, alone.status);
  EXPECT_EQ(
      "mcconv: --force replaces the picture --plot draws: give --plot SVG\n"
      "Try 'mcconv info --help' for more information.\n",
      alone.err);
  // Where the picture cannot be written, what was there stays.
  write("old.svg", "old");
  const CommandResult full = mcconv({"info", "--force", "--plot", "old.svg", "case.wav"}, with_file_size_limit(1024));
  EXPECT_EQ(1, full.status);
  EXPECT_NE(std::string::npos, full.err.find("mcconv: old.svg: cannot write")) << full.err;
  EXPECT_EQ("old", read("old.svg"));
  EXPECT_TRUE(same_bytes(small_program(), read("p.mzt")));

  // A file that is no recording has no sound to draw: refused, nothing made.
  const CommandResult no_sound = mcconv({"info", "--plot", "none.svg", "p.mzt"});
  EXPECT_EQ(1, no_sound.status);
  EXPECT_NE(std::string::npos,
            no_sound.err.find("mcconv: p.mzt: not a recording: --plot draws the sound of a WAV file; nothing drawn"))
      << no_sound.err;
  EXPECT_FALSE(exists("none.svg"));
}

}  // namespace

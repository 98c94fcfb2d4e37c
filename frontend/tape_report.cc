/*
 * Turns the notes taken while reading a tape recording into report lines, JSON members and entries
 * for the picture. The text and JSON writers follow the same path: level_and_noise measures the
 * trace over the program's time, decibels converts the peaks, and doubtful_place_us turns byte
 * positions into times. add_to_picture measures nothing and only stores a program's notes for
 * drawing later. Nothing is kept here between calls, so each report must bring its own trace.
 */
#include "frontend/tape_report.h"

#include <cmath>
#include <cstring>

#include "frontend/record_text.h"

namespace {

// The trace's points within [from_us, to_us).
void points_within(const LevelTrace& t, double from_us, double to_us, std::size_t& first, std::size_t& last) {
  // Dividing by one point's length gives indexes. With points of 1000 us, 2500 to 4200 gives first
  // 2 and last 5, so points 2, 3 and 4. A length of 0 gives an empty range instead of a division
  // by zero.
  const double per_point = trace_point_us(t, 1);
  first = per_point > 0 ? static_cast<std::size_t>(from_us / per_point) : 0;
  last = per_point > 0 ? static_cast<std::size_t>(to_us / per_point) + 1 : 0;
  if (last > t.points) last = t.points;
  // A start beyond the trace becomes an empty range, which level_and_noise tests for.
  if (first > last) first = last;
}

// The program's level (the median of its loudest words) and the noise
// under it (its quietest word: the pause after the header, where the tape
// carries nothing but its hiss; a turbo program has none, and its noise
// is the pause before it, after its loader).
void level_and_noise(const LevelTrace& t, const TapeNotes& tape, double& level, double& noise) {
  std::size_t first, last;
  points_within(t, static_cast<double>(tape.at_us), static_cast<double>(tape.end_us), first, last);
  level = noise = 0;
  if (first == last) return;
  std::uint32_t counts[64] = {};  // the loudest words' peaks in bins of 512
  // 64 bins of 512 cover 0 to 32767; a larger peak would index past the array.
  for (std::size_t i = first; i < last; ++i) ++counts[t.loudest[i] / 512];
  const TurboStage* turbo = tape.signal != nullptr ? tape.signal->turbo : nullptr;
  const std::uint64_t pause_us = turbo != nullptr ? turbo->pause_us : 0;
  std::size_t quiet_first = first, quiet_last = last;
  // The times are unsigned, so a program starting within the pause's length of the recording's
  // start would make the subtraction wrap; its own range is searched instead.
  if (pause_us > 0 && tape.at_us > pause_us) {
    points_within(t, static_cast<double>(tape.at_us - pause_us), static_cast<double>(tape.at_us), quiet_first,
                  quiet_last);
  }
  noise = 32767;
  for (std::size_t i = quiet_first; i < quiet_last; ++i) {
    if (t.quietest[i] < noise) noise = t.quietest[i];
  }
  std::uint32_t seen = 0;
  for (std::size_t bin = 0; bin < 64; ++bin) {
    seen += counts[bin];
    // The first bin that brings the count to half the points holds the median. For five points in
    // bins 10, 38, 39, 39 and 40, bin 39 brings seen to 4, and the level is its middle, 20224.
    // Even bin 0 gives 256, so a level of 0 means that no points were found.
    if (2 * seen >= last - first) {
      level = 512.0 * static_cast<double>(bin) + 256;
      break;
    }
  }
}

double seconds(std::uint64_t us) { return static_cast<double>(us) / 1e6; }

// "1:02.5"
void time_text(double s, char* out, std::size_t capacity) {
  const auto minutes = static_cast<unsigned>(s / 60);
  std::snprintf(out, capacity, "%u:%04.1f", minutes, s - 60.0 * minutes);
}

}  // namespace

double decibels(double peak) { return peak > 0 ? 20 * std::log10(peak / 32767.0) : -96; }

double doubtful_place_us(const TapeNotes& tape, std::size_t size, const ByteRange& r) {
  if (size == 0) return static_cast<double>(tape.data_from_us);
  // The middle of the range sets the share: bytes 100 to 110 of 1000 give 0.105, or 1.05 s into a
  // block lasting 10 s.
  const double share = (static_cast<double>(r.start) + static_cast<double>(r.end)) / 2 / static_cast<double>(size);
  return static_cast<double>(tape.data_from_us) + share * static_cast<double>(tape.data_to_us - tape.data_from_us);
}

void add_to_picture(RecordingPicture& picture, const RecordReport& report, const ImageRecord& record) {
  // Once the array is full, further programs are left out of the picture.
  if (!report.tape.present || picture.programs == kPlottedPrograms) return;
  PlottedProgram& p = picture.program[picture.programs++];
  p.number = report.number;
  // A refused record's name is used only if the record was salvaged.
  const char* name = report.refusal == Refusal::none || report.tape.salvaged ? record.name : "";
  char text[kNameTextCapacity];
  // A recording's programs are mzt records: their names are in the Sharp
  // code (a report made without its format, as a fuzzer's, too).
  const NameCode code = report.format != nullptr ? report.format->name_code : NameCode::sharp;
  std::size_t length = name_text(name, code, text);
  // Cuts a long name to leave room for the terminator.
  if (length >= sizeof p.name) length = sizeof p.name - 1;
  std::memcpy(p.name, text, length);
  p.name[length] = '\0';
  p.tape = report.tape;
  p.size = static_cast<std::size_t>(record.SIZE);
  p.read = report.refusal == Refusal::none;
}

void write_program_report(const RecordReport& report, std::FILE* out) {
  const TapeNotes& tape = report.tape;
  char from[16], to[16];
  time_text(seconds(tape.at_us), from, sizeof from);
  time_text(seconds(tape.end_us), to, sizeof to);
  std::fprintf(out, "  from %s to %s", from, to);
  if (tape.data_to_us > tape.data_from_us) {
    time_text(seconds(tape.data_from_us), from, sizeof from);
    time_text(seconds(tape.data_to_us), to, sizeof to);
    std::fprintf(out, ", data block %s to %s", from, to);
  }
  std::fprintf(out, "\n  polarity: %s\n", tape.inverted ? "inverted (low half first)" : "as written (high half first)");
  // A pulse file has runs, not a level.
  if (tape.pulse_unit_us != 0) std::fprintf(out, "  pulse file: %u us units\n", tape.pulse_unit_us);
  double level = 0, noise = 0;
  // The trace is dereferenced only here, so it must be set unless the tape came from a pulse file.
  if (tape.pulse_unit_us == 0) level_and_noise(*report.trace, tape, level, noise);
  if (level > 0) {
    std::fprintf(out, "  level: %.1f dB of full scale; noise: ", decibels(level));
    if (noise > 0) {
      std::fprintf(out, "%.0f dB below the signal\n", decibels(level) - decibels(noise));
    } else {
      std::fputs("none (digital silence)\n", out);
    }
  }
  for (std::size_t i = 0; i < tape.doubtful_count; ++i) {
    const ByteRange& r = tape.doubtful[i];
    char at[16], bytes[16];
    time_text(doubtful_place_us(tape, report.present, r) / 1e6, at, sizeof at);
    if (r.end - r.start == 1) {
      std::snprintf(bytes, sizeof bytes, "%04X", r.start);
    } else {
      // The range's end is exclusive: 0x100 to 0x104 prints as 0100-0103, 4 bytes.
      std::snprintf(bytes, sizeof bytes, "%04X-%04X", r.start, r.end - 1);
    }
    std::fprintf(out, "  doubtful at %s: %u byte%s (%s)\n", at, r.end - r.start, r.end - r.start == 1 ? "" : "s",
                 bytes);
  }
}

void write_program_report_json(const RecordReport& report, std::FILE* out) {
  const TapeNotes& tape = report.tape;
  std::fprintf(out, ",\"end\":%.2f,\"polarity\":\"%s\"", seconds(tape.end_us), tape.inverted ? "inverted" : "normal");
  // Members without a value are left out, not written as null, so readers must treat them as
  // optional.
  if (tape.data_to_us > tape.data_from_us) {
    std::fprintf(out, ",\"data_block\":[%.2f,%.2f]", seconds(tape.data_from_us), seconds(tape.data_to_us));
  }
  if (tape.pulse_unit_us != 0) std::fprintf(out, ",\"unit_us\":%u", tape.pulse_unit_us);
  double level = 0, noise = 0;
  if (tape.pulse_unit_us == 0) level_and_noise(*report.trace, tape, level, noise);
  if (level > 0) {
    std::fprintf(out, ",\"level_db\":%.1f", decibels(level));
    // The sign is the reverse of the text report's: a level of 20224 over noise of 200 gives -40.1
    // here and "40 dB below" there.
    if (noise > 0) std::fprintf(out, ",\"noise_db\":%.1f", decibels(noise) - decibels(level));
  }
  if (tape.doubtful_count > 0) {
    std::fputs(",\"doubtful_at\":[", out);
    for (std::size_t i = 0; i < tape.doubtful_count; ++i) {
      std::fprintf(out, "%s%.2f", i == 0 ? "" : ",", doubtful_place_us(tape, report.present, tape.doubtful[i]) / 1e6);
    }
    std::fputc(']', out);
  }
}

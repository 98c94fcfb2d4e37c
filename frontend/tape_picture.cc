// The picture of a recording, as SVG written with the standard library
// alone: the level over time with each program and its data block marked
// (green read, amber rebuilt from both copies, red damaged), the spread of
// the pulses' widths, and a close view of the level at each damaged place.
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "frontend/tape_report.h"

namespace {

constexpr double kWidth = 960, kLeft = 50, kRight = 10, kPlotWidth = kWidth - kLeft - kRight;
// The bands are stacked from the top: strip at 40, histogram at 270, first close view at 460, then
// one every 150.
constexpr double kStripTop = 40, kStripHeight = 160;
constexpr double kHistogramTop = kStripTop + kStripHeight + 70, kHistogramHeight = 120;
constexpr double kCloseTop = kHistogramTop + kHistogramHeight + 70, kCloseHeight = 100, kCloseGap = 50;
constexpr std::size_t kCloseViews = 8;
constexpr double kFloorDb = -60;

// Damage is tested first, so a program not read whole is red even if one of its blocks was
// rebuilt. A rebuilt header alone is enough for amber.
const char* colour_of(const PlottedProgram& p) {
  if (!p.read) return "#c62828";
  return p.tape.data == BlockRead::rebuilt || p.tape.header == BlockRead::rebuilt ? "#f9a825" : "#2e7d32";
}

// Clamped to the floor so that silence lies on the bottom edge of a band rather than below it.
// With y_of, a level of -20 dB falls a third of the way down: at about 93 in the strip from 40 to
// 200.
double db_of(double peak) {
  const double db = decibels(peak);
  return db < kFloorDb ? kFloorDb : db;
}

// y of a level in a band from `top`, `height` high, 0 dB at the top.
double y_of(double peak, double top, double height) { return top + height * db_of(peak) / kFloorDb; }

// Text with &, < and > written as entities.
void write_escaped(std::FILE* out, const char* text) {
  // Works byte by byte: a control character or a byte outside ASCII becomes one question mark, so
  // a two-byte UTF-8 letter gives two. This keeps stray bytes from breaking the XML. Quotes are
  // not escaped, so the result belongs between tags and not in an attribute.
  for (const char* c = text; *c != '\0'; ++c) {
    if (*c == '&') {
      std::fputs("&amp;", out);
    } else if (*c == '<') {
      std::fputs("&lt;", out);
    } else if (*c == '>') {
      std::fputs("&gt;", out);
    } else if (static_cast<unsigned char>(*c) >= 0x20 && static_cast<unsigned char>(*c) < 0x7F) {
      std::fputc(*c, out);
    } else {
      std::fputc('?', out);
    }
  }
}

// The level between `from_us` and `to_us` as a band of the loudest and the
// quietest words, in the box at (left, top).
void write_level(std::FILE* out, const LevelTrace& t, double from_us, double to_us, double left, double width,
                 double top, double height) {
  const double span = to_us > from_us ? to_us - from_us : 1;
  const auto x_of = [&](double us) { return left + width * (us - from_us) / span; };
  std::fputs("<polygon class=\"level\" points=\"", out);
  std::size_t drawn = 0;
  // Each point at the middle of its stretch, where its level was.
  const double half_point = trace_point_us(t, 1) / 2;
  for (std::size_t i = 0; i < t.points; ++i) {
    const double us = trace_point_us(t, i) + half_point;
    if (us < from_us || us > to_us) continue;
    std::fprintf(out, "%.1f,%.1f ", x_of(us), y_of(t.loudest[i], top, height));
    ++drawn;
  }
  for (std::size_t i = t.points; i-- > 0;) {
    const double us = trace_point_us(t, i) + half_point;
    if (us < from_us || us > to_us) continue;
    std::fprintf(out, "%.1f,%.1f ", x_of(us), y_of(t.quietest[i], top, height));
  }
  std::fputs("\"/>\n", out);
  if (drawn == 0) std::fprintf(out, "<text x=\"%.0f\" y=\"%.0f\">no sound here</text>\n", left + 4, top + 14);
}

void write_axis(std::FILE* out, double top, double height) {
  for (const double db : {0.0, -20.0, -40.0, -60.0}) {
    // The marks are already in dB, so this is y_of's scale without the conversion from a peak. The
    // lowest mark matches kFloorDb and lies on the bottom edge.
    const double y = top + height * db / kFloorDb;
    std::fprintf(out, "<line class=\"grid\" x1=\"%.0f\" y1=\"%.1f\" x2=\"%.0f\" y2=\"%.1f\"/>", kLeft, y,
                 kWidth - kRight, y);
    std::fprintf(out, "<text class=\"axis\" x=\"%.0f\" y=\"%.1f\">%.0f dB</text>\n", kLeft - 4, y + 4, db);
  }
}

double doubtful_us(const PlottedProgram& p, const ByteRange& r) { return doubtful_place_us(p.tape, p.size, r); }

// x of a time on the strip of the whole recording, `length_us` long.
double strip_x(double us, double length_us) { return kLeft + kPlotWidth * us / length_us; }

// A damaged place, for its close view: in the block's first copy, or in
// its second.
struct Place {
  const PlottedProgram* program;
  double at_us;
  bool second_copy;
};

struct Places {
  Place place[kCloseViews];
  std::size_t count = 0;
};

// Where the second copy's byte is, for the first copy's at `first_us`: a
// copy, a long and 256 shorts later, at the speed read.
double in_second_copy(const PlottedProgram& p, double first_us) {
  const TapeNotes& tape = p.tape;
  const double speed = tape.speed > 0 ? tape.speed : 1;
  const double separator_us =
      (256.0 * short_pulse_us(tape.signal->pulses) + long_pulse_us(tape.signal->pulses)) / speed;
  return first_us + static_cast<double>(tape.data_to_us - tape.data_from_us) + separator_us;
}

// The first kCloseViews damaged places, each program's at its first
// doubtful byte (or else at its start), and that byte in the second copy
// too where the block has one.
void find_damaged_places(const RecordingPicture& picture, Places& places) {
  for (std::size_t i = 0; i < picture.programs && places.count < kCloseViews; ++i) {
    const PlottedProgram& p = picture.program[i];
    if (p.read) continue;
    const bool doubtful = p.tape.doubtful_count > 0;
    const double at = doubtful ? doubtful_us(p, p.tape.doubtful[0]) : static_cast<double>(p.tape.at_us);
    places.place[places.count++] = {&p, at, false};
    const bool copied = doubtful && !p.tape.block_once && p.tape.signal != nullptr && p.tape.signal->copies;
    if (copied && places.count < kCloseViews) places.place[places.count++] = {&p, in_second_copy(p, at), true};
  }
}

void write_head(std::FILE* out, const char* title, double length_us, double height) {
  std::fprintf(out,
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
               "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %.0f %.0f\">\n",
               kWidth, height, kWidth, height);
  std::fputs(
      "<style>text{font:12px sans-serif;fill:#222}.axis{text-anchor:end;fill:#555}.level{fill:#455a64}"
      ".grid{stroke:#ddd}.bar{fill:#455a64}.doubt{stroke:#c62828;stroke-width:2}.title{font-weight:bold}"
      "</style>\n<rect width=\"100%\" height=\"100%\" fill=\"#fff\"/>\n",
      out);
  std::fputs("<text class=\"title\" x=\"10\" y=\"20\">", out);
  write_escaped(out, title);
  std::fprintf(out, ": level over %.1f s; green read, amber rebuilt from both copies, red damaged</text>\n",
               length_us / 1e6);
}

// A program and its data block, behind the level.
void write_program(std::FILE* out, const PlottedProgram& p, double length_us) {
  const double from = strip_x(static_cast<double>(p.tape.at_us), length_us);
  const double to = strip_x(static_cast<double>(p.tape.end_us), length_us);
  std::fprintf(out, "<g><title>program %d", p.number);
  if (p.name[0] != '\0') {
    std::fputs(" ", out);
    write_escaped(out, p.name);
  }
  std::fprintf(out,
               "</title><rect x=\"%.1f\" y=\"%.0f\" width=\"%.1f\" height=\"%.0f\" fill=\"%s\" "
               "fill-opacity=\"0.18\"/>",
               from, kStripTop, to - from > 1 ? to - from : 1, kStripHeight, colour_of(p));
  if (p.tape.data_to_us > p.tape.data_from_us) {
    const double data_from = strip_x(static_cast<double>(p.tape.data_from_us), length_us);
    const double data_to = strip_x(static_cast<double>(p.tape.data_to_us), length_us);
    std::fprintf(out, "<rect x=\"%.1f\" y=\"%.0f\" width=\"%.1f\" height=\"%.0f\" fill=\"%s\" fill-opacity=\"0.35\"/>",
                 data_from, kStripTop, data_to - data_from > 1 ? data_to - data_from : 1, kStripHeight, colour_of(p));
  }
  std::fprintf(out, "<text x=\"%.1f\" y=\"%.0f\">%d</text></g>\n", from + 2, kStripTop + kStripHeight + 14, p.number);
}

// Each damaged program's doubtful places, a link to its close view.
void write_doubtful_marks(std::FILE* out, const RecordingPicture& picture, std::size_t place_count, double length_us) {
  for (std::size_t i = 0, place = 0; i < picture.programs; ++i) {
    const PlottedProgram& p = picture.program[i];
    if (p.read) continue;
    ++place;
    if (place <= place_count) std::fprintf(out, "<a href=\"#close-%zu\">", place);
    for (std::size_t k = 0; k < p.tape.doubtful_count; ++k) {
      const double x = strip_x(doubtful_us(p, p.tape.doubtful[k]), length_us);
      std::fprintf(out,
                   "<line class=\"doubt\" x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\"/>"
                   "<rect x=\"%.1f\" y=\"%.0f\" width=\"12\" height=\"%.0f\" fill=\"transparent\"/>\n",
                   x, kStripTop, x, kStripTop + kStripHeight, x - 6, kStripTop, kStripHeight);
    }
    if (place <= place_count) std::fputs("</a>\n", out);
  }
}

// Seconds along the strip, at a step that leaves room for each.
void write_seconds(std::FILE* out, double length_us) {
  double step = 1;
  for (const double each : {1.0, 2.0, 5.0, 10.0, 20.0, 30.0, 60.0, 120.0, 300.0, 600.0, 1200.0}) {
    step = each;
    if (length_us / 1e6 / each <= 12) break;
  }
  for (double s = 0; s * 1e6 <= length_us; s += step) {
    std::fprintf(out, "<text x=\"%.1f\" y=\"%.0f\">%.0f s</text>", strip_x(s * 1e6, length_us),
                 kStripTop + kStripHeight + 30, s);
  }
  std::fputs("\n", out);
}

// The count axis of the pulse widths, log scale: 1, 10, 100 ... up to the
// most in a bin.
void write_count_axis(std::FILE* out, std::uint32_t most) {
  for (double count = 1; count <= most; count *= 10) {
    const double y =
        kHistogramTop + kHistogramHeight - kHistogramHeight * std::log10(1.0 + count) / std::log10(1.0 + most);
    std::fprintf(out, "<text class=\"axis\" x=\"%.0f\" y=\"%.1f\">%.0f</text>", kLeft - 4, y + 4, count);
  }
  std::fputs("\n", out);
}

// The widths of the pulses inside blocks (the pauses' hiss is no pulse):
// two clean peaks (shorts at 1, longs near 2), or a smear.
void write_pulse_widths(std::FILE* out, const LevelTrace& t) {
  std::uint32_t most = 1;
  for (std::uint32_t count : t.widths) most = count > most ? count : most;
  std::fprintf(out,
               "<text class=\"title\" x=\"10\" y=\"%.0f\">widths of the pulses inside blocks, in short pulses "
               "(count, log scale)</text>\n",
               kHistogramTop - 10);
  write_count_axis(out, most);
  const double bar = kPlotWidth / static_cast<double>(kWidthBins);
  for (std::size_t i = 0; i < kWidthBins; ++i) {
    if (t.widths[i] == 0) continue;
    const double h = kHistogramHeight * std::log10(1.0 + t.widths[i]) / std::log10(1.0 + most);
    std::fprintf(out, "<rect class=\"bar\" x=\"%.1f\" y=\"%.1f\" width=\"%.1f\" height=\"%.1f\"/>", kLeft + bar * i,
                 kHistogramTop + kHistogramHeight - h, bar - 1, h);
  }
  for (int mark = 1; mark <= 3; ++mark) {
    std::fprintf(out, "<text x=\"%.1f\" y=\"%.0f\">%d</text>", kLeft + bar * kWidthBinsPerShort * mark - 3,
                 kHistogramTop + kHistogramHeight + 14, mark);
  }
  std::fputs("\n", out);
}

// Damaged place `i`, 3 s around it.
void write_close_view(std::FILE* out, const LevelTrace& t, const Place& place, std::size_t i) {
  const double top = kCloseTop + static_cast<double>(i) * (kCloseHeight + kCloseGap);
  const double from = place.at_us > 1.5e6 ? place.at_us - 1.5e6 : 0, to = from + 3e6;
  std::fprintf(out, "<text id=\"close-%zu\" class=\"title\" x=\"10\" y=\"%.0f\">program %d, damaged: %.1f s to %.1f s",
               i + 1, top - 10, place.program->number, from / 1e6, to / 1e6);
  if (place.program->tape.doubtful_count > 0) {
    std::fprintf(out, " (the red line: its first doubtful bytes, in the %s copy)",
                 place.second_copy ? "second" : "first");
  }
  std::fputs("</text>\n", out);
  write_axis(out, top, kCloseHeight);
  write_level(out, t, from, to, kLeft, kPlotWidth, top, kCloseHeight);
  for (double s = std::ceil(from / 5e5) * 0.5; s * 1e6 <= to; s += 0.5) {
    std::fprintf(out, "<text x=\"%.1f\" y=\"%.0f\">%.1f s</text>",
                 kLeft + kPlotWidth * (s * 1e6 - from) / (to - from) - 10, top + kCloseHeight + 14, s);
  }
  const double x = kLeft + kPlotWidth * (place.at_us - from) / (to - from);
  std::fprintf(out, "<line class=\"doubt\" x1=\"%.1f\" y1=\"%.0f\" x2=\"%.1f\" y2=\"%.0f\"/>\n", x, top, x,
               top + kCloseHeight);
}

}  // namespace

bool write_picture(const RecordingPicture& picture, const char* title, std::FILE* out) {
  const LevelTrace& t = picture.trace;
  double length_us = trace_point_us(t, t.points);
  if (length_us <= 0) length_us = 1;
  Places places;
  find_damaged_places(picture, places);
  write_head(out, title, length_us, kCloseTop + static_cast<double>(places.count) * (kCloseHeight + kCloseGap) + 10);
  for (std::size_t i = 0; i < picture.programs; ++i) write_program(out, picture.program[i], length_us);
  write_axis(out, kStripTop, kStripHeight);
  write_level(out, t, 0, length_us, kLeft, kPlotWidth, kStripTop, kStripHeight);
  write_doubtful_marks(out, picture, places.count, length_us);
  write_seconds(out, length_us);
  write_pulse_widths(out, t);
  for (std::size_t i = 0; i < places.count; ++i) write_close_view(out, t, places.place[i], i);
  std::fputs("</svg>\n", out);
  return std::ferror(out) == 0;
}

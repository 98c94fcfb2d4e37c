// The cassette signals of the family, one row each: every timing and layout
// that differs between them. The bytes, the byte form (a long pulse, then 8
// bits, most significant first; a 1 is a long pulse, a 0 a short one) and
// the checksum (the block's 1 bits, high byte first) are the same in all.
// The writer and the reader take a row; adding a signal is one row here.
#ifndef TAPE_SIGNAL_TABLE_H_
#define TAPE_SIGNAL_TABLE_H_

#include <cstddef>
#include <cstdint>

#include "tape/turbo_loader.h"

// Pulse halves in microseconds: each bit is one pulse, high, then low.
struct PulseWidths {
  unsigned long_high_us, long_low_us;    // a 1, and the start of every byte
  unsigned short_high_us, short_low_us;  // a 0
};

constexpr unsigned long_pulse_us(const PulseWidths& p) { return p.long_high_us + p.long_low_us; }
constexpr unsigned short_pulse_us(const PulseWidths& p) { return p.short_high_us + p.short_low_us; }

// The lead-in of one block: a gap of shorts, a tape mark of longs, then
// shorts, and on some signals one long before the block's first byte.
struct BlockLeadIn {
  unsigned gap_shorts;
  unsigned mark_longs, mark_shorts;
  bool long_before_block;
};

struct TapeSignal;

// A turbo signal's first stage: our loader, saved before each program as
// an ordinary program in `signal` (standard pulses), which the monitor
// loads and runs, and which then reads the program in the turbo signal.
struct TurboStage {
  const TapeSignal* signal;
  const LoaderBody* loader;
  unsigned speed;     // times the standard signal's
  unsigned pause_us;  // silence after the loader, so that a reader tells the two programs apart
};

// A program, in order: the header's lead-in, the header block (and its copy),
// the end of the header, a pause where a machine stops its motor, the data's
// lead-in, the data block (and its copy). Every copy ends with one long; a
// second copy follows the first after copy_separator_shorts shorts.
struct TapeSignal {
  const char* name;      // "standard", as info and --help say it
  const char* machines;  // the machines whose loaders take it
  PulseWidths pulses;
  BlockLeadIn header, data;
  bool copies;  // each block sent twice
  unsigned copy_separator_shorts;
  unsigned header_end_pulse_us;  // 0, or a high and a low of this long after the header's last long
  unsigned header_pause_us;      // silence between the header and the data
  unsigned program_pause_us;     // silence between programs
  double slowest, fastest;       // the speeds the reader takes for it, against nominal
  const TurboStage* turbo;       // null, or the loader sent before each program
  // Written with each pulse's low half first, as some decks and cables turn
  // it, for a machine that does not read it as written. No row of the table
  // is; --invert makes a copy that is.
  bool inverted;
};

constexpr std::size_t kTapeHeaderSize = 128;     // the header block: an mzt header
constexpr std::size_t kLargestBlock = 65535;     // the largest data block a header can declare
constexpr unsigned kTrailingSilenceUs = 500000;  // after the last program, so players do not cut it

// The standard signal of the MZ-80K, 80A, 700, 800 and 1500: long gap and
// long tape mark of 40 and 40, one long, the header twice; a second's pause;
// the short gap and tape mark of 20 and 20, one long, the data twice.
inline constexpr TapeSignal kStandardSignal = {
    "standard",
    "MZ-80K, MZ-80A, MZ-700, MZ-800, MZ-1500",
    {464, 494, 240, 264},
    {22000, 40, 40, true},
    {11000, 20, 20, true},
    true,
    256,
    0,
    1000000,
    0,
    0.5,
    2.0,
    nullptr,
    false,
};

// The MZ-80B, 2000 and 2200: shorter pulses, one more short in each tape
// mark, no long before a block, each block once; a pulse of 1 ms high and
// 1 ms low after the header. Their deck finds programs by the silence
// between them, so that is longer than the second before a data block.
inline constexpr TapeSignal kMz80bSignal = {
    "mz80b",
    "MZ-80B, MZ-2000, MZ-2200",
    {340, 340, 170, 170},
    {22000, 40, 41, false},
    {11000, 20, 21, false},
    false,
    0,
    1000,
    1000000,
    3000000,
    0.74,
    1.5,
    nullptr,
    false,
};

// The standard machines' own loaders take the first copy whose checksum
// matches, so each block once and short gaps load in about half the time.
inline constexpr TapeSignal kFastSignal = {
    "fast",
    "MZ-80K, MZ-80A, MZ-700, MZ-800, MZ-1500",
    {464, 494, 240, 264},
    {4000, 40, 40, true},
    {5000, 20, 20, true},
    false,
    0,
    0,
    1000000,
    0,
    0.5,
    2.0,
    nullptr,
    false,
};

// The loader's own record: the standard pulses and copies, with the
// leaders SD-card players use (11,000 shorts before the header and 5,500
// before the body; fewer broke loading on a real machine).
inline constexpr TapeSignal kTurboLoaderSignal = {
    "standard",
    "MZ-80K, MZ-80A, MZ-700, MZ-800, MZ-1500",
    {464, 494, 240, 264},
    {11000, 40, 40, true},
    {5500, 20, 20, true},
    true,
    256,
    0,
    1000000,
    0,
    0.5,
    2.0,
    nullptr,
    false,
};

inline constexpr TurboStage kTurbo2Stage = {&kTurboLoaderSignal, &kTurboLoader_mz700_2x, 2, 300000};
inline constexpr TurboStage kTurbo3Stage = {&kTurboLoaderSignal, &kTurboLoader_mz700_3x, 3, 300000};
inline constexpr TurboStage kTurbo2Mz80kStage = {&kTurboLoaderSignal, &kTurboLoader_mz80k_2x, 2, 300000};

// The program after our loader, two or three times as fast: the standard
// pulses' halves divided by the speed, each block once, the players' gaps
// of 5,500 shorts kept (they are not shortened with the speed), no pause:
// the loader reads on with no motor to restart. The loader looks at the
// level halfway between a short and a long pulse's high half.
inline constexpr TapeSignal kTurbo2Signal = {
    "turbo 2x",
    "MZ-700, MZ-800, MZ-1500",
    {232, 247, 120, 132},
    {5500, 40, 40, true},
    {5500, 20, 20, true},
    false,
    0,
    0,
    0,
    0,
    0.8,
    1.25,
    &kTurbo2Stage,
    false,
};
inline constexpr TapeSignal kTurbo3Signal = {
    "turbo 3x",
    "MZ-700, MZ-800, MZ-1500",
    {152, 152, 80, 96},
    {5500, 40, 40, true},
    {5500, 20, 20, true},
    false,
    0,
    0,
    0,
    0,
    0.8,
    1.25,
    &kTurbo3Stage,
    false,
};
inline constexpr TapeSignal kTurbo2Mz80kSignal = {
    "turbo 2x",
    "MZ-80K, MZ-80A",
    {232, 247, 120, 132},
    {5500, 40, 40, true},
    {5500, 20, 20, true},
    false,
    0,
    0,
    0,
    0,
    0.8,
    1.25,
    &kTurbo2Mz80kStage,
    false,
};

// Every row a reader can tell a recording's signal by, fastest pulses last.
const TapeSignal* const* reading_signals(std::size_t& count);

// True when a short pulse of `us` microseconds is one of a signal the
// reader knows, at a speed it allows for that signal, or of custom widths
// it reads (kShortestReadUs to kLongestReadUs).
bool plausible_short_pulse(double us);

// The short pulses of custom widths that reading takes: where the
// decoder's usual 11 to 12 kHz leaves them too few samples, it reads on
// at the faster rate, which a 22.05 kHz recording holds at its own (halves
// of 90 us are 2 samples there); a gap of
// slower ones passes for a run of longs before its speed is found, and a
// tone of slower pulses before a gap (a 700 Hz one) is no gap.
constexpr double kShortestReadUs = 180, kLongestReadUs = 800;

// The custom widths reading takes back, whatever the sample rate: halves
// of kShortestReadHalfUs and more, a short pulse up to kLongestReadUs, a
// long at least kLeastReadRatio shorts.
constexpr unsigned kShortestReadHalfUs = 90;
constexpr double kLeastReadRatio = 1.5;
bool read_back(const PulseWidths& pulses);

// The machines, by the names the command line takes, and the signal their
// loaders take; `fast` is the fast layout of that family, or null.
struct TapeMachine {
  const char* name;  // "mz700"
  const TapeSignal* signal;
  const TapeSignal* fast;
  const TapeSignal* turbo[2];  // at 2 and 3 times the speed, each or null
};

// Returns the machine called `name`, or null.
const TapeMachine* find_machine(const char* name);

// When a machine's loader looks at the level after each rising edge: a
// long pulse must still be high through the window, a short one low, and
// the next pulse not yet begun. The windows of the monitors whose ROMs'
// timing has been analysed are `measured`; for the others the tests take a
// window about the point the signal's pulses leave most room around, as
// wide as the MZ-700's, and the writer warns of nothing for them.
struct ReadWindow {
  const char* machine;  // "mz700"
  const char* rom;      // "1Z-013A": a short name, for the tests' builds
  const char* loader;   // "the MZ-700's monitor (1Z-013A)"
  double from_us, to_us;
  bool measured;
};

// Every window, in table order: `count` of them.
const ReadWindow* read_windows(std::size_t& count);

// The first measured loader of `machine` (of every machine, where null)
// that would not read pulses of these widths; null when each would.
const ReadWindow* loader_not_reading(const char* machine, const PulseWidths& pulses);

// Whether a loader with this window reads pulses of these widths, written
// with each edge on the nearest of `rate` samples a second (0: exactly):
// a half, or a whole pulse, then comes out a whole number of samples, the
// one below its width or the one above.
bool window_reads(const ReadWindow& window, const PulseWidths& pulses, unsigned rate = 0);

// When our turbo loader of `stage` looks at the level: its look, less and
// more one poll of its wait for the rising edge.
ReadWindow turbo_read_window(const TurboStage& stage);

// Whether a loader would not read `signal` as written at `rate`: a monitor
// of `machine` (of every machine of the standard signal, where null), for
// a turbo signal in its loader's record, and our turbo loader in the rest.
// `assumed`: the windows assumed count too (they are taken about the point
// the table's own widths leave most room around, and speak for those).
// The window is put in `window`.
bool sound_unread(const TapeSignal& signal, const TapeMachine* machine, unsigned rate, bool assumed,
                  ReadWindow& window);

// Every machine, in table order: `count` of them.
const TapeMachine* all_machines(std::size_t& count);

// The limits of a custom pulse half, in microseconds.
constexpr unsigned kShortestHalfUs = 20, kLongestHalfUs = 2000;

// `base` with other pulse widths: "custom". False, leaving `out` alone, when
// a half is outside the limits or a long pulse is not longer than a short.
bool custom_signal(const TapeSignal& base, const PulseWidths& pulses, TapeSignal& out);

// The signal a program was read in, from a short pulse's length in its long
// gap (`measured_us`): of the signals its widths fit, the one whose short
// pulse is nearest, or `family` where given; the fast layout where a
// standard header came without a copy.
// `speed` is against that signal's nominal: 1.02 is 2 % fast. Where the
// widths measured in its lead-in (`widths`, all 0 where none were) are no
// signal's of the family at a speed read for it (a long pulse more than
// 4 % off that signal's in shorts, 12 % off the family's given, or a short
// beyond its speeds), it was
// written with other widths: `custom` is set, the row is the standard
// layout's (or the fast one's) and `speed` is 1.
const TapeSignal& signal_read(double measured_us, bool header_once, const TapeSignal* family, const PulseWidths& widths,
                              bool& custom, double& speed);

// A block's checksum: its 1 bits, modulo 65536.
std::uint16_t tape_checksum(const unsigned char* bytes, std::size_t length);

#endif  // TAPE_SIGNAL_TABLE_H_

// The rows of the signals and the machines, and what is counted from a row.
#include "tape/signal_table.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "tape/bits.h"

namespace {

const TapeSignal* const kReadingSignals[] = {&kStandardSignal, &kMz80bSignal, &kTurbo2Signal, &kTurbo3Signal};

// The MZ-80K's and 80A's 2 MHz Z80 is not back from a 0 bit before the
// next pulse at 3 times the speed; the B series' own signal is already
// 1.5 times the standard, and its monitor another: no turbo for them.
const TapeMachine kMachines[] = {
    {"mz80k", &kStandardSignal, &kFastSignal, {&kTurbo2Mz80kSignal, nullptr}},
    {"mz80a", &kStandardSignal, &kFastSignal, {&kTurbo2Mz80kSignal, nullptr}},
    {"mz700", &kStandardSignal, &kFastSignal, {&kTurbo2Signal, &kTurbo3Signal}},
    {"mz800", &kStandardSignal, &kFastSignal, {&kTurbo2Signal, &kTurbo3Signal}},
    {"mz1500", &kStandardSignal, &kFastSignal, {&kTurbo2Signal, &kTurbo3Signal}},
    {"mz80b", &kMz80bSignal, nullptr, {nullptr, nullptr}},
    {"mz2000", &kMz80bSignal, nullptr, {nullptr, nullptr}},
    {"mz2200", &kMz80bSignal, nullptr, {nullptr, nullptr}},
};

// The windows of the machines' loaders, from the monitors' ROMs' timing
// where it is known. The MZ-80K's is taken about the family's 368 us, the B
// series' halfway between a short pulse's fall and a long one's (255 us).
const ReadWindow kReadWindows[] = {
    {"mz700", "1Z-013A", "the MZ-700's monitor (1Z-013A)", 348.8, 366.2, true},
    {"mz700", "1Z-009A", "the Japanese MZ-700's monitor (1Z-009A)", 375.7, 393.1, true},
    {"mz800", "1Z-013B", "the MZ-800's monitor (1Z-013B)", 347.6, 362.3, true},
    {"mz80k", "SP-1002", "the MZ-80K's monitor (SP-1002)", 359.3, 376.7, false},
    {"mz80b", "IPL", "the MZ-80B's IPL", 246.3, 263.7, false},
};

}  // namespace

const ReadWindow* read_windows(std::size_t& count) {
  count = sizeof kReadWindows / sizeof kReadWindows[0];
  return kReadWindows;
}

namespace {

// What a time of `us` comes out as between two edges each on the nearest
// of `rate` samples a second: the whole samples below it, or above it.
double on_grid(double us, unsigned rate, bool longest) {
  if (rate == 0) return us;
  const double sample = 1e6 / rate;
  const double samples = us / sample;
  return (longest ? std::ceil(samples - 1e-9) : std::floor(samples + 1e-9)) * sample;
}

}  // namespace

bool window_reads(const ReadWindow& w, const PulseWidths& p, unsigned rate) {
  const bool long_read = on_grid(p.long_high_us, rate, false) > w.to_us;
  const bool short_read =
      on_grid(p.short_high_us, rate, true) < w.from_us && on_grid(short_pulse_us(p), rate, false) > w.to_us;
  return long_read && short_read;
}

ReadWindow turbo_read_window(const TurboStage& stage) {
  const double poll_us = kTurboPollStates * 100.0 / stage.loader->clock_10khz;
  const double look = stage.loader->look_us;
  return {"turbo", "turbo", "mcconv's turbo loader", look - poll_us, look + poll_us, true};
}

namespace {

// Whether a machine of `signal` has a window measured from its ROM.
bool signal_measured(const TapeSignal* signal) {
  for (const ReadWindow& w : kReadWindows) {
    if (w.measured && find_machine(w.machine)->signal == signal) return true;
  }
  return false;
}

// Whether window `w` is one of `machine`'s loaders (of every machine of the
// standard signal, where null). Where no machine of a signal has a window
// measured (the B series'), the one assumed is the signal's, for each of
// its machines (the MZ-2000 and MZ-2200 too); the MZ-80A's and MZ-1500's
// monitors are not taken to be the MZ-80K's.
bool window_of(const ReadWindow& w, const TapeMachine* machine) {
  const TapeSignal* family = find_machine(w.machine)->signal;
  if (machine == nullptr) return family == &kStandardSignal;
  if (std::strcmp(machine->name, w.machine) == 0) return true;
  return family == machine->signal && !signal_measured(family);
}

}  // namespace

bool sound_unread(const TapeSignal& signal, const TapeMachine* machine, unsigned rate, bool assumed,
                  ReadWindow& window) {
  // The monitor reads the whole of a signal, or a turbo signal's loader.
  const PulseWidths& monitor_reads = signal.turbo != nullptr ? signal.turbo->signal->pulses : signal.pulses;
  for (const ReadWindow& w : kReadWindows) {
    if (!w.measured && !assumed) continue;
    if (!window_of(w, machine) || window_reads(w, monitor_reads, rate)) continue;
    window = w;
    return true;
  }
  if (signal.turbo == nullptr) return false;
  window = turbo_read_window(*signal.turbo);
  return !window_reads(window, signal.pulses, rate);
}

const ReadWindow* loader_not_reading(const char* machine, const PulseWidths& p) {
  for (const ReadWindow& w : kReadWindows) {
    if (!w.measured) continue;
    if (machine != nullptr && std::strcmp(machine, w.machine) != 0) continue;
    if (!window_reads(w, p)) return &w;
  }
  return nullptr;
}

bool read_back(const PulseWidths& p) {
  for (unsigned half : {p.long_high_us, p.long_low_us, p.short_high_us, p.short_low_us}) {
    if (half < kShortestReadHalfUs) return false;
  }
  return short_pulse_us(p) <= kLongestReadUs && long_pulse_us(p) >= kLeastReadRatio * short_pulse_us(p);
}

const TapeSignal* const* reading_signals(std::size_t& count) {
  count = sizeof kReadingSignals / sizeof kReadingSignals[0];
  return kReadingSignals;
}

bool plausible_short_pulse(double us) {
  for (const TapeSignal* signal : kReadingSignals) {
    const double nominal = short_pulse_us(signal->pulses);
    if (us > nominal / signal->fastest && us < nominal / signal->slowest) return true;
  }
  return us >= kShortestReadUs && us < kLongestReadUs;
}

const TapeMachine* find_machine(const char* name) {
  for (const TapeMachine& machine : kMachines) {
    if (std::strcmp(machine.name, name) == 0) return &machine;
  }
  return nullptr;
}

const TapeMachine* all_machines(std::size_t& count) {
  count = sizeof kMachines / sizeof kMachines[0];
  return kMachines;
}

bool custom_signal(const TapeSignal& base, const PulseWidths& pulses, TapeSignal& out) {
  // Checked before the sums below, which then stay within 4000 and cannot wrap.
  for (unsigned half : {pulses.long_high_us, pulses.long_low_us, pulses.short_high_us, pulses.short_low_us}) {
    if (half < kShortestHalfUs || half > kLongestHalfUs) return false;
  }
  if (long_pulse_us(pulses) <= short_pulse_us(pulses)) return false;
  out = base;
  out.name = "custom";
  out.pulses = pulses;
  return true;
}

namespace {

// Widths measured in a lead-in name a signal of the table where they are
// that signal's at a speed near its own: a tape off speed keeps its long
// pulse's length in shorts, which a lead-in measures within 1 % through
// filters, hiss, lossy coding and wow, so a long more than 4 % off is
// another writer's widths; and a deck runs within some 15 % of its speed,
// so 800/800/400/400 us is no standard tape at 0.63, nor castool's
// 455/455/227/227 a B-series one at 0.75 (its long is the B series' two
// shorts). Those are named as measured. The family given by the caller
// names widths up to 12 % off, at any speed.
constexpr double kRatioKept = 1.04, kSpeedKept = 1.15, kRatioOfFamily = 1.12;

// True when widths measured are those of `signal` at `speed`.
bool widths_fit(const TapeSignal& signal, const PulseWidths& widths, double speed, bool speed_given) {
  if (short_pulse_us(widths) == 0) return true;  // none measured: the short pulse decides
  const double measured = static_cast<double>(long_pulse_us(widths)) / short_pulse_us(widths);
  const double nominal = static_cast<double>(long_pulse_us(signal.pulses)) / short_pulse_us(signal.pulses);
  if (std::fabs(std::log(measured / nominal)) > std::log(speed_given ? kRatioOfFamily : kRatioKept)) return false;
  if (speed_given) return true;
  return speed >= signal.slowest && speed <= signal.fastest && speed * kSpeedKept >= 1 && speed <= kSpeedKept;
}

double speed_against(const TapeSignal& signal, double measured_us) {
  return measured_us > 0 ? short_pulse_us(signal.pulses) / measured_us : 0;
}

// Of the signals whose widths these are at a speed read for them, the one
// whose short pulse is nearest; null where none.
const TapeSignal* nearest_fitting(double measured_us, const PulseWidths& widths) {
  const TapeSignal* best = nullptr;
  double nearest = 0;
  for (const TapeSignal* signal : kReadingSignals) {
    if (!widths_fit(*signal, widths, speed_against(*signal, measured_us), false)) continue;
    const double distance = std::fabs(std::log(measured_us / short_pulse_us(signal->pulses)));
    if (best == nullptr || distance < nearest) best = signal, nearest = distance;
  }
  return best;
}

}  // namespace

const TapeSignal& signal_read(double measured_us, bool header_once, const TapeSignal* family, const PulseWidths& widths,
                              bool& custom, double& speed) {
  const TapeSignal* best = family != nullptr ? family : nearest_fitting(measured_us, widths);
  custom =
      best == nullptr || (family != nullptr && !widths_fit(*family, widths, speed_against(*family, measured_us), true));
  speed = best != nullptr ? speed_against(*best, measured_us) : 0;
  if (custom) best = &kStandardSignal, speed = 1;
  if (best->copies && header_once) best = &kFastSignal;
  return *best;
}

std::uint16_t tape_checksum(const unsigned char* bytes, std::size_t length) {
  std::uint32_t ones = 0;
  for (std::size_t i = 0; i < length; ++i) ones += static_cast<std::uint32_t>(ones_in_byte(bytes[i]));
  return static_cast<std::uint16_t>(ones & 0xFFFF);
}

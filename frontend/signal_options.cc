// Taking the sound's options, and the signal they make.
#include "frontend/signal_options.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/messages.h"
#include "frontend/name_list.h"
#include "frontend/report.h"
#include "tape/riff.h"
#include "tape/signal_writer.h"

namespace {

// One width in microseconds, up to `end` (',' or the end of the text).
bool take_width(const char*& at, char end, unsigned& width) {
  char* stop = nullptr;
  // strtoul would also take leading spaces and a sign, so the first character must be a digit.
  if (*at < '0' || *at > '9') return false;
  const unsigned long value = std::strtoul(at, &stop, 10);
  // The number must run right up to `end`, so "400x," fails. One too large for strtoul comes back
  // as its maximum and fails the range test.
  if (*stop != end || value < kShortestHalfUs || value > kLongestHalfUs) return false;
  width = static_cast<unsigned>(value);
  // Steps over the comma to the next width, but stays on the terminator after the last.
  at = *stop == '\0' ? stop : stop + 1;
  return true;
}

}  // namespace

bool take_machine(const char* name, SignalChoice& choice) {
  choice.machine = find_machine(name);
  if (choice.machine != nullptr) return true;
  char list[128];
  machine_list(list, sizeof list);
  usage_error(kUnknownMachine, name, list);
  return false;
}

bool take_channel(const char* text, SignalChoice& choice) {
  char* stop = nullptr;
  // A first digit of 1 to 9 rules out "0", "01", signs and spaces. strtoul is then not called and
  // `stop` stays null, which the next test must check before reading through it.
  const unsigned long value = text[0] >= '1' && text[0] <= '9' ? std::strtoul(text, &stop, 10) : 0;
  if (stop == nullptr || *stop != '\0' || value < 1 || value > kMostWavChannels) {
    usage_error(kBadChannel, text);
    return false;
  }
  choice.channel = static_cast<unsigned>(value);
  return true;
}

bool take_pulses(const char* text, SignalChoice& choice) {
  PulseWidths widths = {};
  const char* at = text;
  TapeSignal check;
  // The && chain reads left to right, each width moving `at` on: "400,400,150,150" passes the
  // widths' syntax, while a fifth number fails at the last one's end. custom_signal is only a
  // trial here, its result dropped; chosen_signal builds the real one on the chosen machine's
  // signal.
  const bool good = take_width(at, ',', widths.long_high_us) && take_width(at, ',', widths.long_low_us) &&
                    take_width(at, ',', widths.short_high_us) && take_width(at, '\0', widths.short_low_us) &&
                    custom_signal(kStandardSignal, widths, check);
  if (!good) {
    char message[256];
    std::snprintf(message, sizeof message, kBadPulses, text, kShortestHalfUs, kLongestHalfUs);
    // The finished message goes through "%s", so a percent sign in the user's text is not taken as
    // a format.
    usage_error("%s", message);
    return false;
  }
  // Set only once all four widths are good, so a refused text leaves the choice unchanged.
  choice.custom = true;
  choice.pulses = widths;
  return true;
}

bool take_turbo(const char* text, SignalChoice& choice) {
  // The second character is read only after a 2 or 3, so an empty text is refused without reading
  // past its end.
  if ((text[0] != '2' && text[0] != '3') || text[1] != '\0') {
    usage_error(kBadTurbo, text);
    return false;
  }
  choice.turbo = static_cast<unsigned>(text[0] - '0');
  return true;
}

const TapeSignal* turbo_signal(const SignalChoice& choice) {
  const TapeMachine* machine = choice.machine != nullptr ? choice.machine : find_machine("mz700");
  // Turbo 2 is entry 0 and turbo 3 entry 1; a null entry means the machine has no such signal.
  return choice.turbo >= 2 && choice.turbo <= 3 ? machine->turbo[choice.turbo - 2] : nullptr;
}

bool turbo_choice_fits(const SignalChoice& choice, char* message, std::size_t room) {
  if (choice.turbo == 0) return true;
  // chosen_signal looks at turbo first and would silently ignore these two, so the combination is
  // refused.
  if (choice.fast || choice.custom) {
    std::snprintf(message, room, "%s", kTurboAlone);
    return false;
  }
  if (turbo_signal(choice) != nullptr) return true;
  const bool none = choice.machine->turbo[0] == nullptr && choice.machine->turbo[1] == nullptr;
  std::snprintf(message, room, none ? kNoTurboAtAll : kNoTurbo, choice.turbo, choice.machine->name);
  return false;
}

bool chosen_signal(const SignalChoice& choice, TapeSignal& signal) {
  if (choice.turbo != 0) {
    const TapeSignal* turbo = turbo_signal(choice);
    if (turbo == nullptr) return false;
    signal = *turbo;
    signal.inverted = choice.inverted;  // the whole tape, the loader's part and the turbo part
    return true;
  }
  const TapeSignal* base = choice.machine != nullptr ? choice.machine->signal : &kStandardSignal;
  if (choice.fast) {
    // A machine without a fast signal holds null here, and the choice fails instead of falling
    // back to normal speed.
    const TapeSignal* fast = choice.machine != nullptr ? choice.machine->fast : &kFastSignal;
    if (fast == nullptr) return false;
    base = fast;
  }
  signal = *base;
  signal.inverted = choice.inverted;
  // `signal` is already overwritten by now, so a caller must not use it after a false return.
  return !choice.custom || custom_signal(*base, choice.pulses, signal);
}

unsigned default_sample_rate(const SignalChoice& choice) {
  return choice.turbo != 0 ? kTurboSampleRate : kDefaultSampleRate;
}

const TapeSignal* chosen_family(const SignalChoice& choice) {
  // The machine's normal signal, whatever the fast, turbo or custom choice; without a machine,
  // null leaves the naming to the measured pulses.
  return choice.machine != nullptr ? choice.machine->signal : nullptr;
}

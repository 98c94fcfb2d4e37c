// Taking the options of convert and join.
#include "frontend/conversion_options.h"

#include <cstdio>
#include <cstdlib>

#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/name_list.h"
#include "frontend/named_input.h"
#include "frontend/record_output.h"
#include "frontend/report.h"
#include "tape/signal_writer.h"

namespace {

// An unknown name leaves the format null, also when an earlier option had set it, and the error
// lists the names that are known.
bool take_format(const char* name, const FormatEntry*& format) {
  format = find_format_by_name(name);
  if (format != nullptr) return true;
  char list[160];
  format_list(list, sizeof list);
  usage_error(kUnknownFormat, name, list);
  return false;
}

bool take_header(HeaderValue value, const char* text, ConversionOptions& options) {
  char message[256];
  if (take_header_value(value, text, options.overrides, message, sizeof message)) return true;
  // The message goes through "%s" because it may hold the user's own text, where a percent sign
  // would otherwise be read as a conversion.
  usage_error("%s", message);
  return false;
}

}  // namespace

// The format is stored before the two later checks, so after a false return it may be set and must
// not be used. A format that carries no values is refused first, then one that needs a dialect.
bool take_record_format(const char* command, const char* value, const char* no_header, const FormatEntry*& format) {
  if (!take_format(value, format)) return false;
  if (!format->carries_values) {
    usage_error("%s", no_header);
    return false;
  }
  if (format->needs_dialect) {
    usage_error(kListingIsForConvert, command);
    return false;
  }
  return true;
}

bool take_record_number(const char* text, int& record) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  // The number must fill the whole text: "" and "x" have no digits, "3x" has something left over.
  // 0 is refused, which keeps it free to mean "not given" in ConversionOptions. A number too long
  // for a long comes back as its largest or smallest value and is left to the range checks.
  if (end == text || *end != '\0' || value < 1 || value > kRecordLimit) {
    usage_error(kBadRecord, text);
    return false;
  }
  record = static_cast<int>(value);
  return true;
}

namespace {

// Reads the number as take_record_number does, against the sample rate limits. The rate keeps its
// old value when the text is refused.
bool take_rate(const char* text, unsigned& rate) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || value < static_cast<long>(kLowestSampleRate) ||
      value > static_cast<long>(kHighestSampleRate)) {
    usage_error(kBadRate, text);
    return false;
  }
  rate = static_cast<unsigned>(value);
  return true;
}

// scan_options calls this with the options record as the context. False means the value was
// refused and the error already reported. A plain setting given twice keeps the later value.
bool take(OptionId id, const char* value, void* context) {
  ConversionOptions& options = *static_cast<ConversionOptions*>(context);
  switch (id) {
    case OptionId::to: return take_format(value, options.to);
    case OptionId::from: return take_format(value, options.from);
    // The pointer is kept, not a copy of the text, so the argument must outlive the options. The
    // same holds for the folder below.
    case OptionId::output: options.output = value; return true;
    case OptionId::directory: options.folder = value; return true;
    case OptionId::force: options.force = true; return true;
    case OptionId::verbose: options.verbose = true; return true;
    case OptionId::load: return take_header(HeaderValue::load, value, options);
    case OptionId::exec: return take_header(HeaderValue::exec, value, options);
    case OptionId::attr: return take_header(HeaderValue::attr, value, options);
    case OptionId::name: return take_header(HeaderValue::name, value, options);
    case OptionId::record: return take_record_number(value, options.record);
    case OptionId::all_records: options.all_records = true; return true;
    case OptionId::rate: return take_rate(value, options.rate);
    case OptionId::machine: return take_machine(value, options.signal_choice);
    case OptionId::channel: return take_channel(value, options.signal_choice);
    case OptionId::fast: options.signal_choice.fast = true; return true;
    case OptionId::invert: options.signal_choice.inverted = true; return true;
    case OptionId::pulses: return take_pulses(value, options.signal_choice);
    case OptionId::turbo: return take_turbo(value, options.signal_choice);
    case OptionId::salvage: options.salvage = true; return true;
    // These are named one by one, without a default, so a compiler that checks switches over enums
    // can point out a new option nobody handled.
    case OptionId::json:
    case OptionId::report:
    case OptionId::plot:
    case OptionId::hex:
    case OptionId::help: return true;  // not conversion options
  }
  return true;
}

// Warns, before anything is written, where a loader of the machine (of
// each machine whose loader is known, without --machine) will not read
// the pulses asked for. Returns whether it did.
bool warn_of_unread_pulses(const SignalChoice& choice) {
  // Without a machine the name is null, and the lookup is not tied to one loader. A null result
  // means there is nothing to warn of.
  const ReadWindow* window =
      loader_not_reading(choice.machine != nullptr ? choice.machine->name : nullptr, choice.pulses);
  if (window == nullptr) return false;
  const PulseWidths& p = choice.pulses;
  std::fprintf(stderr, kPulsesNotRead, p.long_high_us, p.long_low_us, p.short_high_us, p.short_low_us, window->loader,
               window->from_us, window->to_us);
  return true;
}

// The sample rates a recording is written at, the lowest first: the one to
// suggest where a loader will not read the sound at the rate given.
const unsigned kRatesSuggested[] = {11025, 22050, 44100, 48000, 88200, 96000, 192000};

// Warns, before anything is written, where a loader of the machine (of
// each machine of the standard signal, without --machine) will not read
// the sound at its sample rate: its edges on the samples move a pulse's
// halves across the loader's look. Returns whether it did.
bool warn_of_unread_rate(const ConversionOptions& options) {
  // Needs the signal and the rate already settled, so it can run only after chosen_signal and the
  // filling in of the rate.
  const SignalChoice& choice = options.signal_choice;
  ReadWindow window;
  if (!sound_unread(options.signal, choice.machine, options.rate, !choice.custom, window)) return false;
  unsigned suggested = 0;
  for (const unsigned rate : kRatesSuggested) {
    // A window of its own, so that trying other rates does not overwrite the one the message
    // reports for the rate given.
    ReadWindow other;
    // Rates up to the one given are passed over and the first higher one that will be read is
    // taken. From 22050 the first tried is 44100.
    if (rate > options.rate && !sound_unread(options.signal, choice.machine, rate, !choice.custom, other)) {
      suggested = rate;
      break;
    }
  }
  // 1e6 divided by the rate is the length of one sample in microseconds, about 22.7 at 44100.
  std::fprintf(stderr, kRateNotRead, options.rate, window.loader, 1e6 / options.rate, window.from_us, window.to_us,
               suggested);
  return true;
}

}  // namespace

// The checks run in an order that matters: first what later lines dereference, then what the user
// gave, then the defaults and the signal worked out from it. Usage errors end the run; the
// warnings about loaders and reading back let it go on.
int parse_conversion_options(const CommandSyntax& command, int argc, char* argv[], ConversionOptions& options) {
  int first_file = argc;
  const int status = scan_options(command, argc, argv, take, &options, first_file);
  // A status of 0 or more ends the command, after help or an error. The rest applies only to a
  // scan that returned a negative one.
  if (status >= 0) return status;
  options.files = argv + first_file;
  options.file_count = argc - first_file;
  // May change the file list, so it has to come before the test for an empty one.
  take_standard_input_when_no_file(options.files, options.file_count);
  // Everything below dereferences options.to, so a missing target must be caught here.
  if (options.to == nullptr) return usage_error(kNeedsTarget, command.name);
  if (!can_write(*options.to)) return usage_error(kNotWritten, options.to->name);
  if (options.file_count == 0) return usage_error(kNoFiles);
  char message[256];
  // Checked after the scan because the name's character code depends on the target, and --name may
  // stand before --to on the command line.
  if (!name_fits_code(options.overrides.name, written_as(*options.to), message, sizeof message)) {
    return usage_error("%s", message);
  }
  if (options.from != nullptr && !options.from->carries_values && !options.overrides.has_load) {
    return usage_error(kBinNeedsLoad);
  }
  // While the rate is still 0 it means "not given", so both refusals of a rate must come before
  // the default is filled in.
  if (options.rate != 0 && !writes_sound(*options.to)) return usage_error(kRateIsForSound);
  const SignalChoice& choice = options.signal_choice;
  if (options.rate != 0 && options.to->pulse_unit_us != 0) return usage_error(kRateOfPulseFile, options.to->name);
  if (options.rate == 0) options.rate = default_sample_rate(choice);
  // A pulse file's rate follows from its unit, and replaces the default just set.
  if (options.to->pulse_unit_us != 0) options.rate = pulse_file_rate(options.to->pulse_unit_us);
  // --machine and --channel are not refused here, since reading a recording uses them too, and
  // --machine also names the dialect of a BASIC listing.
  if ((choice.fast || choice.custom || choice.inverted) && !writes_sound(*options.to))
    return usage_error(kSignalIsForSound);
  if (choice.turbo != 0 && !writes_sound(*options.to)) return usage_error(kTurboIsForSound);
  if (!turbo_choice_fits(choice, message, sizeof message)) return usage_error("%s", message);
  if (!chosen_signal(choice, options.signal)) {
    return usage_error(kNoFastLayout, choice.machine->signal->machines, kFastSignal.machines);
  }
  options.family = chosen_family(choice);
  // Only pulses the user chose are checked for their widths; the rate check below also covers the
  // machine's usual signal.
  if (choice.custom) options.unread_warned = warn_of_unread_pulses(choice);
  // Widths a loader will not read at all are not said again for the rate.
  if (!options.unread_warned && writes_sound(*options.to) && options.to->pulse_unit_us == 0) {
    options.unread_warned = warn_of_unread_rate(options);
  }
  // A separate question from the loaders' above, so it is asked even when one of those warnings
  // was given.
  if (choice.custom && !read_back(choice.pulses)) {
    const PulseWidths& p = choice.pulses;
    std::fprintf(stderr, kPulsesNotReadBack, p.long_high_us, p.long_low_us, p.short_high_us, p.short_low_us,
                 kShortestReadHalfUs, static_cast<unsigned>(kLongestReadUs), kLeastReadRatio);
    options.unread_warned = true;
  }
  if (options.from != nullptr && options.from->needs_dialect) {
    // Without a machine the dialect stays null. The two errors below tell the cases apart: a
    // machine with no BASIC known here, and no machine named at all.
    options.dialect = choice.machine != nullptr ? find_basic_dialect(choice.machine->name) : nullptr;
    if (options.dialect == nullptr && choice.machine != nullptr) return usage_error(kNoBasicOf, choice.machine->name);
    if (options.dialect == nullptr) return usage_error(kBasicNeedsMachine);
  }
  return -1;
}

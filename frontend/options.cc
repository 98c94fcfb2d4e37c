// The option rows and the scan over getopt_long.
#include "frontend/options.h"

#include <getopt.h>

#include <cstdio>
#include <cstring>

#include "frontend/messages.h"
#include "frontend/report.h"

const OptionRow kOptionRows[] = {
    {OptionId::to, "to", 't', true},          {OptionId::from, "from", 0, true},
    {OptionId::output, "output", 'o', true},  {OptionId::directory, "directory", 'd', true},
    {OptionId::force, "force", 'f', false},   {OptionId::verbose, "verbose", 'v', false},
    {OptionId::load, "load", 0, true},        {OptionId::exec, "exec", 0, true},
    {OptionId::attr, "attr", 0, true},        {OptionId::name, "name", 0, true},
    {OptionId::record, "record", 0, true},    {OptionId::all_records, "all-records", 0, false},
    {OptionId::json, "json", 0, false},       {OptionId::rate, "rate", 0, true},
    {OptionId::machine, "machine", 0, true},  {OptionId::channel, "channel", 0, true},
    {OptionId::fast, "fast", 0, false},       {OptionId::invert, "invert", 0, false},
    {OptionId::pulses, "pulses", 0, true},    {OptionId::turbo, "turbo", 0, true},
    {OptionId::salvage, "salvage", 0, false}, {OptionId::report, "report", 0, false},
    {OptionId::plot, "plot", 0, true},        {OptionId::hex, "hex", 0, false},
    {OptionId::help, "help", 'h', false},
};
const std::size_t kOptionRowCount = sizeof kOptionRows / sizeof kOptionRows[0];

namespace {

constexpr int kLongOnly = 256;  // getopt's value of a long option is this plus its row

const OptionRow& row_of(OptionId id) { return kOptionRows[static_cast<std::size_t>(id)]; }

// The row of a short option letter, in any command. Null when none.
const OptionRow* row_of_letter(int letter) {
  for (const OptionRow& row : kOptionRows) {
    if (row.short_name == letter) return &row;
  }
  return nullptr;
}

// The row a command-line word names, in any command: a short letter, or a
// long name or the only one it abbreviates. Null when none.
const OptionRow* row_named(const char* word, int letter) {
  if (letter != 0) return row_of_letter(letter);
  if (std::strncmp(word, "--", 2) != 0) return nullptr;
  const char* name = word + 2;
  const std::size_t length = std::strcspn(name, "=");
  const OptionRow* found = nullptr;
  for (const OptionRow& row : kOptionRows) {
    if (std::strncmp(row.long_name, name, length) != 0) continue;
    if (row.long_name[length] == '\0') return &row;
    if (found != nullptr) return nullptr;  // ambiguous
    found = &row;
  }
  return found;
}

// "unknown option '-x'", or "convert takes no --json" for another command's.
// `letter` is getopt's optopt: the letter of an unknown short option, 0 for
// an unknown long one (`word`), a known option's value for one misused.
int refuse_option(const CommandSyntax& command, const char* word, int letter) {
  const bool long_word = std::strncmp(word, "--", 2) == 0;
  if (letter >= 256 || (long_word && letter != 0)) return usage_error(kUnknownOption, word);  // --force=x
  if (long_word && letter == 0) {
    // Several of the command's own options begin so: name them.
    const std::size_t length = std::strcspn(word + 2, "=");
    char names[256] = "";
    int matches = 0;
    for (std::size_t i = 0; i < command.option_count; ++i) {
      const OptionRow& row = row_of(command.options[i]);
      if (std::strncmp(row.long_name, word + 2, length) != 0) continue;
      ++matches;
      const std::size_t used = std::strlen(names);
      std::snprintf(names + used, sizeof names - used, " '--%s'", row.long_name);
    }
    if (matches > 1) {
      char shown[64];
      std::snprintf(shown, sizeof shown, "%.*s", static_cast<int>(length + 2), word);
      return usage_error(kAmbiguous, shown, names);
    }
  }
  const OptionRow* row = row_named(word, letter);
  char text[64];
  if (row == nullptr) {
    if (letter != 0) std::snprintf(text, sizeof text, "-%c", letter);
    return usage_error(kUnknownOption, letter != 0 ? text : word);
  }
  if (letter != 0) {
    std::snprintf(text, sizeof text, "-%c", row->short_name);
  } else {
    std::snprintf(text, sizeof text, "--%s", row->long_name);
  }
  return usage_error(kTakesNo, command.name, text);
}

}  // namespace

bool takes_option(const CommandSyntax& command, OptionId id) {
  for (std::size_t i = 0; i < command.option_count; ++i) {
    if (command.options[i] == id) return true;
  }
  return false;
}

int scan_options(const CommandSyntax& command, int argc, char* argv[], TakeOption take, void* context,
                 int& first_file) {
  option long_options[sizeof kOptionRows / sizeof kOptionRows[0] + 1] = {};
  char short_options[2 * sizeof kOptionRows / sizeof kOptionRows[0] + 2] = ":";
  std::size_t longs = 0, shorts = 1;
  for (std::size_t i = 0; i < command.option_count; ++i) {
    const OptionRow& row = row_of(command.options[i]);
    const int value = row.short_name != 0 ? row.short_name : kLongOnly + static_cast<int>(row.id);
    long_options[longs++] = {row.long_name, row.takes_value ? required_argument : no_argument, nullptr, value};
    if (row.short_name == 0) continue;
    short_options[shorts++] = row.short_name;
    if (row.takes_value) short_options[shorts++] = ':';
  }
  opterr = 0;
  optind = 0;  // a fresh scan, also when called again in one process
  for (int c; (c = getopt_long(argc, argv, short_options, long_options, nullptr)) != -1;) {
    if (c == ':') return usage_error(kMissingValue, argv[optind - 1]);
    if (c == '?') return refuse_option(command, argv[optind - 1], optopt);
    const OptionRow* row = c >= kLongOnly ? &kOptionRows[c - kLongOnly] : row_of_letter(c);
    if (row->id == OptionId::help) {
      std::fputs(command.usage, stdout);
      return 0;
    }
    if (!take(row->id, row->takes_value ? optarg : nullptr, context)) return kUsageFailure;
  }
  first_file = optind;
  return -1;
}

// The options of the mcconv commands: one row per option, and a scan of a
// command's arguments against the options that command takes. Each command
// owns the list of the options it takes and its help; an option of another
// command is refused by name ("mcconv: join takes no -d").
#ifndef FRONTEND_OPTIONS_H_
#define FRONTEND_OPTIONS_H_

#include <cstddef>

enum class OptionId : unsigned char {
  to,
  from,
  output,
  directory,
  force,
  verbose,
  load,
  exec,
  attr,
  name,
  record,
  all_records,
  json,
  rate,
  machine,
  channel,
  fast,
  invert,
  pulses,
  turbo,
  salvage,
  report,
  plot,
  hex,
  help,
};

struct OptionRow {
  OptionId id;
  const char* long_name;  // "output", written --output
  char short_name;        // 'o', or 0 for a long option only
  bool takes_value;
};

// Every option of every command, one row each.
extern const OptionRow kOptionRows[];
extern const std::size_t kOptionRowCount;

// A command's syntax: its name, the options it takes and its help.
struct CommandSyntax {
  const char* name;
  const OptionId* options;
  std::size_t option_count;
  const char* usage;
};

// Takes one option with its value (null when it takes none). Returns false
// after reporting a bad value.
using TakeOption = bool (*)(OptionId id, const char* value, void* context);

// Scans argv (argv[0] is the command's name) in getopt's way and gives each
// option to `take`. Returns -1 when the command should go on, with
// `first_file` the index of the first FILE; 0 after --help (printed);
// kUsageFailure after a usage error (reported).
int scan_options(const CommandSyntax& command, int argc, char* argv[], TakeOption take, void* context, int& first_file);

// True when `command` takes option `id`.
bool takes_option(const CommandSyntax& command, OptionId id);

#endif  // FRONTEND_OPTIONS_H_

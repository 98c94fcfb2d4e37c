// Options and messages shared by the mcconv commands.
#include "frontend/command_line.h"

#include <getopt.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frontend/image_reader.h"
#include "frontend/messages.h"
#include "frontend/output_name.h"

namespace {

// Turns the arguments of convert and join into one ConversionOptions, and applies the header
// values given there to records. The parse runs getopt_long, hands --load, --exec, --attr and
// --name to take_header_option, then checks which options may stand together. For a record,
// complete_record comes before make_header, since make_header puts the overrides over what
// complete_record filled in. The codes of options without a short letter start at 256, above any
// letter getopt_long can return.
enum LongOnly { kFrom = 256, kLoad, kExec, kAttr, kName, kRecord, kAllRecords };

const option kConversionOptions[] = {
    {"to", required_argument, nullptr, 't'},
    {"from", required_argument, nullptr, kFrom},
    {"output", required_argument, nullptr, 'o'},
    {"directory", required_argument, nullptr, 'd'},
    {"force", no_argument, nullptr, 'f'},
    {"verbose", no_argument, nullptr, 'v'},
    {"load", required_argument, nullptr, kLoad},
    {"exec", required_argument, nullptr, kExec},
    {"attr", required_argument, nullptr, kAttr},
    {"name", required_argument, nullptr, kName},
    {"record", required_argument, nullptr, kRecord},
    {"all-records", no_argument, nullptr, kAllRecords},
    {"help", no_argument, nullptr, 'h'},
    {nullptr, 0, nullptr, 0},
};

}  // namespace

void report_problem(const char* file, const char* text) { std::fprintf(stderr, kFileMessage, file, text); }

int usage_error(const char* format, const char* argument) {
  std::fprintf(stderr, format, argument);
  std::fputs(kTryHelp, stderr);
  return 1;
}

// `name` keeps the pointer to `text`, not a copy, so `text` must outlive the overrides. An option
// that is none of --name, --attr and --load is taken as --exec. A has_ flag is set only after
// parse_hex accepts the value, so a refused value leaves the overrides as they were.
bool take_header_option(const char* option, const char* text, HeaderOverrides& overrides, char* message,
                        std::size_t capacity) {
  if (std::strcmp(option, "--name") == 0) {
    overrides.name = text;
    return true;
  }
  const bool attribute = std::strcmp(option, "--attr") == 0;
  const bool load = std::strcmp(option, "--load") == 0;
  std::int32_t& value = attribute ? overrides.attr : load ? overrides.load : overrides.exec;
  if (!parse_hex(text, attribute ? 0xFF : 0xFFFF, value)) {
    if (attribute) {
      std::snprintf(message, capacity, kBadAttribute, text);
    } else {
      std::snprintf(message, capacity, kBadAddress, option, text);
    }
    return false;
  }
  (attribute ? overrides.has_attr : load ? overrides.has_load : overrides.has_exec) = true;
  return true;
}

bool parse_hex(const char* text, std::int32_t maximum, std::int32_t& value) {
  if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text += 2;
  if (*text == '\0') return false;
  long long number = 0;
  for (; *text != '\0'; ++text) {
    const char c = *text;
    int digit;
    if (c >= '0' && c <= '9') digit = c - '0';
    else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
    else return false;
    number = number * 16 + digit;
    // Tested after each digit, so `number` never passes 16 * maximum + 15 and cannot overflow a
    // long long. With a maximum of FFFF, 12000 is refused at its fifth digit: it makes 73728,
    // above 65535.
    if (number > maximum) return false;
  }
  value = static_cast<std::int32_t>(number);
  return true;
}

int parse_conversion_options(const char* command, int argc, char* argv[], ConversionOptions& options) {
  const bool join = std::strcmp(command, "join") == 0;
  // Silences getopt_long's own messages. The colon that opens the option string makes a missing
  // value return ':' instead of '?', so the two faults get different messages below.
  opterr = 0;
  optind = 0;  // a fresh scan, also when called again in one process
  for (int c; (c = getopt_long(argc, argv, ":t:o:d:fvh", kConversionOptions, nullptr)) != -1;) {
    switch (c) {
      case 't':
      case kFrom: {
        const FormatEntry* format = find_format_by_name(optarg);
        if (format == nullptr) return usage_error(kUnknownFormat, optarg);
        (c == 't' ? options.to : options.from) = format;
        break;
      }
      case 'o': options.output = optarg; break;
      case 'd': options.folder = optarg; break;
      case 'f': options.force = true; break;
      case 'v': options.verbose = true; break;
      case kLoad:
      case kExec:
      case kAttr:
      case kName: {
        const char* option = c == kLoad ? "--load" : c == kExec ? "--exec" : c == kAttr ? "--attr" : "--name";
        char message[256];
        if (!take_header_option(option, optarg, options.overrides, message, sizeof message)) {
          // The message quotes what the user typed, so it is passed as an argument: a % in it
          // would otherwise be read as a conversion.
          return usage_error("%s", message);
        }
        break;
      }
      case kRecord: {
        char* end = nullptr;
        const long value = std::strtol(optarg, &end, 10);
        // Refuses text without digits, trailing characters as in 12x, and zero, which in `record`
        // means not given.
        if (end == optarg || *end != '\0' || value < 1 || value > kRecordLimit) {
          return usage_error(kBadRecord, optarg);
        }
        options.record = static_cast<int>(value);
        break;
      }
      case kAllRecords: options.all_records = true; break;
      case 'h': std::fputs(join ? kJoinUsage : kConvertUsage, stdout); return 0;
      case ':': return usage_error(kMissingValue, argv[optind - 1]);
      default: return usage_error(kUnknownOption, argv[optind - 1]);
    }
  }
  options.files = argv + optind;
  options.file_count = argc - optind;
  if (options.to == nullptr) return usage_error(kNeedsTarget, command);
  if (options.file_count == 0) return usage_error(kNoFiles);
  // A bin input carries no addresses and complete_record fills both from overrides.load, which
  // would be 0 without the option.
  if (options.from == find_format_by_name("bin") && !options.overrides.has_load) {
    return usage_error(kBinNeedsLoad);
  }
  if (join) {
    if (options.to != find_format_by_name("mzt") && options.to != find_format_by_name("p6")) {
      return usage_error(kJoinTargets);
    }
    if (options.output == nullptr) return usage_error(kJoinNeedsOutput);
    return -1;
  }
  if (options.output != nullptr && options.folder != nullptr) return usage_error(kOutputAndFolder);
  if (options.output != nullptr && options.file_count > 1) return usage_error(kOutputForOne);
  if (options.record != 0 && options.all_records) return usage_error(kRecordChoice);
  if (options.all_records && options.output != nullptr) return usage_error(kAllRecordsOutput);
  return -1;
}

void complete_record(const FormatEntry& format, const char* input_path, const HeaderOverrides& overrides,
                     ImageRecord& record) {
  const bool raw = std::strcmp(format_name(format), "bin") == 0;
  if (raw || std::strcmp(format_name(format), "obj") == 0) {
    if (is_standard_stream(input_path)) {
      record.name[0] = '\0';
    } else {
      program_name_from_path(input_path, record.name, sizeof record.name);
    }
  }
  if (raw) {
    record.ATTR = 0x01;
    // Both addresses start as --load. With --load 1200 --exec 1203 both are 1200 here, and
    // apply_overrides later sets EXADR to 1203; in the other order the 1203 would be lost.
    record.DTADR = record.EXADR = overrides.load;
  }
}

// The flags, not the values, say what was given, since 0 is a valid address and attribute. A name
// too long for the field is cut to fit and still ends in a null.
void apply_overrides(const HeaderOverrides& overrides, ImageRecord& record) {
  if (overrides.has_load) record.DTADR = overrides.load;
  if (overrides.has_exec) record.EXADR = overrides.exec;
  if (overrides.has_attr) record.ATTR = overrides.attr;
  if (overrides.name != nullptr) std::snprintf(record.name, sizeof record.name, "%s", overrides.name);
}

std::size_t make_header(const FormatEntry& target, const RecordReport& report, const HeaderOverrides& overrides,
                        ImageRecord& record, unsigned char* out) {
  const bool keep = report.format == &target && report.header_length > 0 && overrides.name == nullptr;
  unsigned char as_read[kLargestHeader];
  // Must come before apply_overrides: written afterwards, `as_read` would equal `out` throughout,
  // and the loop below would put the input's bytes back over the command-line values.
  if (keep) target.write_header(record, as_read);
  apply_overrides(overrides, record);
  const std::size_t length = target.write_header(record, out);
  // Where the header as written from the values read is what the input
  // held, the input's own bytes stay; the values changed on the command
  // line differ from it and are taken.
  if (keep && length == report.header_length) {
    // If an override changes one byte from 12 to 13, that byte differs from `as_read` and stays.
    // Its neighbours match and get back what the input held, even where write_header would give
    // something else.
    for (std::size_t i = 0; i < length; ++i) {
      if (out[i] == as_read[i]) out[i] = report.header[i];
    }
  }
  return length;
}

bool open_named_input(const char* path, ByteSource& source, FileIdentity& identity, char* reason,
                      std::size_t capacity) {
  if (is_standard_stream(path)) {
    open_standard_input(source, identity);
    return true;
  }
  if (open_input(path, source, identity)) return true;
  // errno is read straight after the failed open, before another library call can change it.
  std::snprintf(reason, capacity, kCannotOpen, std::strerror(errno));
  report_problem(path, reason);
  return false;
}

bool is_standard_stream(const char* path) { return std::strcmp(path, "-") == 0; }

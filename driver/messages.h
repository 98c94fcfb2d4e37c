// Every text the converter prints. All of it goes to standard output.
#ifndef DRIVER_MESSAGES_H_
#define DRIVER_MESSAGES_H_

constexpr char kUsageMessage[] =
    "usage: objzep6 <filename>\n"
    "usage: objzemzt <filename>\n"
    "usage: p6zeobj <filename>\n"
    "usage: p6zemzt <filename>\n"
    "usage: mztzeobj <filename>\n"
    "usage: mztzep6 <filename>\n";
constexpr char kCannotOpenInputMessage[] = "cannot open input file: %s\n";
// Printed when SIZE is 0 after reduction, whatever the reason.
constexpr char kIllegalFormatMessage[] = "illegal format\n";
// The widths are minimums, not limits: an unreduced 12345h would print five digits. The arguments
// must be unsigned, in this order.
constexpr char kHeaderValuesMessage[] = "ATTR:%02Xh DTADR:%04Xh EXADR:%04Xh SIZE:%04Xh\n";
constexpr char kCannotOpenOutputMessage[] = "cannot open output file: %s\n";
constexpr char kPathPairMessage[] = "%s -> %s\n";
constexpr char kCannotWriteOutputMessage[] = "cannot write output file: %s\n";

#endif  // DRIVER_MESSAGES_H_

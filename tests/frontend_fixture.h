// Ground for the tests of the mcconv front end: the built executable run
// under its own name, in a fresh folder.
#ifndef TESTS_FRONTEND_FIXTURE_H_
#define TESTS_FRONTEND_FIXTURE_H_

#include <string>
#include <vector>

#include "end_to_end_fixture.h"

class Frontend : public EndToEnd {
 protected:
  CommandResult mcconv(const std::vector<std::string>& args, const RunOptions& options = {}) {
    return run_program(dir_.string(), command_path(CONVERTER_EXECUTABLE), args, options);
  }
  // Standard error as the front end writes it: one "mcconv: ..." line each.
  static std::string error_line(const std::string& file, const std::string& reason) {
    return "mcconv: " + file + ": " + reason + "\n";
  }
};

inline const char kTryHelp[] = "Try 'mcconv --help' for more information.\n";
// After a wrong command line of a command: the pointer to its own help.
inline std::string try_help(const std::string& command) {
  for (const char* name : {"info", "convert", "join", "list"}) {
    if (command == name) return "Try 'mcconv " + command + " --help' for more information.\n";
  }
  return kTryHelp;
}

// A p6 file whose header declares `declared` bytes, followed by `data`.
inline Bytes p6_declaring(unsigned declared, const Bytes& name6, const Bytes& data) {
  return "\xD3\xD3\xD3\x01" + le16(declared) + le16(0x1200) + le16(0x1200) + name6 + data;
}

// An mzt file whose header declares `declared` bytes, followed by `data`.
inline Bytes mzt_declaring(unsigned declared, const Bytes& name17, const Bytes& data) {
  return "\x01" + name17 + le16(declared) + le16(0x1200) + le16(0x1200) + Bytes(104, '\0') + data;
}

#endif  // TESTS_FRONTEND_FIXTURE_H_

// Warnings about the records left after the one asked for.
#include "frontend/records_left.h"

#include <cstdio>

#include "frontend/messages.h"
#include "frontend/named_input.h"
#include "frontend/refusal_text.h"

namespace {

constexpr int kTextCapacity = 512;  // a reason with its record's number and time

}  // namespace

void warn_of_records_left(const char* input, const RecordsLeft& left, const char* more_format, Outcome& outcome) {
  char reason[kTextCapacity];
  if (left.whole > 0) {
    std::snprintf(reason, sizeof reason, more_format, left.whole, left.whole == 1 ? "" : "s");
    report_problem(input_name(input), reason);
    outcome.warned();
  }
  if (left.cut.refusal == Refusal::none) return;
  char what[kTextCapacity - 16];  // the room of "warning: " left
  describe_refusal(left.cut, what, sizeof what);
  std::snprintf(reason, sizeof reason, kLaterProgramCut, what);
  report_problem(input_name(input), reason);
  outcome.warned();
}

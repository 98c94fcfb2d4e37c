// Finishing an output, the same on every platform: close, deliver the
// messages, commit or remove, and only then let a held interrupt end the run.
#include <cerrno>

#include "platform/interrupts.h"
#include "platform/output_file.h"

void abandon_output(OutputFile& file) {
  discard_output(file);
  if (const int signal = pending_interrupt()) end_by_interrupt(signal);
}

bool finish_output(OutputFile& file, bool written, int error, const OutputHooks& hooks) {
  if (!close_output(file) && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    discard_output(file);
    if (error != 0 && hooks.failed != nullptr) hooks.failed(file, error, hooks.context);
  } else if (hooks.deliver != nullptr && !hooks.deliver(hooks.context)) {
    written = false;
    discard_output(file);
  }
  if (pending_interrupt() != 0 || !written) {
    abandon_output(file);
    return false;
  }
  if (!commit_output(file)) {
    if (hooks.failed != nullptr) hooks.failed(file, errno, hooks.context);
    return false;
  }
  return true;
}

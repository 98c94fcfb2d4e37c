// Holding interrupts back with the signal mask: one system call to hold,
// one to look at what arrived.
#include <signal.h>
#include <unistd.h>

#include "platform/interrupts.h"

namespace {

const int kInterrupts[] = {SIGINT, SIGTERM, SIGHUP};
bool g_held = false;

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : kInterrupts) sigaddset(&set, signal);
  return set;
}

}  // namespace

void hold_interrupts() {
  if (g_held) return;
  sigset_t set = interrupt_set();
  sigaddset(&set, SIGPIPE);
  sigaddset(&set, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &set, nullptr);
  g_held = true;
}

void hold_write_failures() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  sigaddset(&set, SIGXFSZ);
  sigprocmask(SIG_BLOCK, &set, nullptr);
}

bool interrupts_held() { return g_held; }

int pending_interrupt() {
  if (!g_held) return 0;
  sigset_t pending;
  if (sigpending(&pending) != 0) return 0;
  for (int signal : kInterrupts) {
    if (!sigismember(&pending, signal)) continue;
    // A held signal stays pending even when its action is to ignore it
    // (nohup, a background job): such a one must not end the run.
    struct sigaction action;
    if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN) continue;
    return signal;
  }
  return 0;
}

void end_by_interrupt(int signal) {
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // the pending signal is delivered here
  raise(signal);
  _exit(128 + signal);
}

void release_interrupts() {
  if (!g_held) return;
  const sigset_t set = interrupt_set();
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  // SIGPIPE and SIGXFSZ stay blocked: one pending from a failed write would
  // end the run the moment it was let through.
  g_held = false;
}

// Holding Ctrl-C and Ctrl-Break back on Windows, the only interrupts a
// console program gets there: a console handler notes them, and the run
// acts on them once its output is finished or abandoned.
#include <windows.h>

#include "platform/interrupts.h"

namespace {

constexpr int kInterruptSignal = 2;  // SIGINT's number, for the callers
volatile LONG g_arrived = 0;
bool g_held = false;

BOOL WINAPI note_interrupt(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  InterlockedExchange(&g_arrived, 1);
  return TRUE;
}

}  // namespace

void hold_interrupts() {
  if (g_held) return;
  SetConsoleCtrlHandler(note_interrupt, TRUE);
  g_held = true;
}

void hold_write_failures() {}  // Windows has neither signal

bool interrupts_held() { return g_held; }

int pending_interrupt() { return g_arrived != 0 ? kInterruptSignal : 0; }

void end_by_interrupt(int) {
  // What a console program interrupted by Ctrl-C ends with.
  ExitProcess(STATUS_CONTROL_C_EXIT);
}

void release_interrupts() {
  if (!g_held) return;
  SetConsoleCtrlHandler(note_interrupt, FALSE);
  g_held = false;
}

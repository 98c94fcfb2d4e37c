// Interrupts (SIGINT, SIGTERM, SIGHUP) while an output file is open are held
// back, not handled: the run finishes or abandons the file it is writing,
// removes what it made, and only then ends by the signal, with its default
// action, so that shells and make see the usual status. Nothing has to be
// done inside a signal handler, and there is no moment at which a signal
// could find a file half made and not yet known to be ours.
//
// A broken pipe (SIGPIPE) and a file-size limit (SIGXFSZ) are held back too,
// for the rest of the run, so that they show as failed writes (EPIPE, EFBIG)
// that the program reports, instead of ending it half way.
#ifndef PLATFORM_INTERRUPTS_H_
#define PLATFORM_INTERRUPTS_H_

// Starts holding the signals above back. Cheap to call again.
void hold_interrupts();

// Holds back only SIGPIPE and SIGXFSZ, for the rest of the run.
void hold_write_failures();

// True while interrupts are held back.
bool interrupts_held();

// Returns an interrupt that arrived while held and would end the process (it
// is not ignored), or 0 when there is none.
int pending_interrupt();

// Ends the process by `signal`, as its default action does.
[[noreturn]] void end_by_interrupt(int signal);

// Lets interrupts through again; call only when pending_interrupt() is 0.
// Broken pipes and file-size limits stay held.
void release_interrupts();

#endif  // PLATFORM_INTERRUPTS_H_

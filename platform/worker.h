// Threads for work that can go on beside the caller's (a long recording's
// samples and edges found while the decoder reads the last ones), and the
// one lock they hand the work over with.
#ifndef PLATFORM_WORKER_H_
#define PLATFORM_WORKER_H_

struct Worker;

// Starts `work(argument)` on a thread of its own, with every signal blocked
// in it: interrupts and broken pipes stay the caller's to handle. Null where
// no thread can be started (Windows and WebAssembly builds, or the system
// refuses): the caller then does the work itself.
Worker* start_worker(void (*work)(void*), void* argument);

// Waits for the work to return, and lets go of the thread.
void join_worker(Worker* worker);

// A lock shared by `parties` (at most 8; a party may be several threads),
// with a wake-up for each:
// wait_for_wake lets go of the lock while the party waits for its wake-up,
// and takes it again. A wait may also end without one: callers look again
// at what they wait for. Null where threads cannot be started.
struct Handover;
Handover* make_handover(int parties);
void free_handover(Handover* handover);
void lock_handover(Handover* handover);
void unlock_handover(Handover* handover);
void wait_for_wake(Handover* handover, int party);
void wake_party(Handover* handover, int party);
// Wakes every thread of a party that has several.
void wake_all(Handover* handover, int party);

// A flag that threads which hand each other work every few tens of
// microseconds look at outside the lock, to see whether to sleep at all (a
// wake-up takes as long as the work): look_out_for waits for it to become
// `value` for about 50 microseconds, and says whether it did. A hint only:
// what they wait for is looked at again under the lock.
bool look_out_for(const unsigned& flag, unsigned value);
void set_flag(unsigned& flag, unsigned value);

#endif  // PLATFORM_WORKER_H_

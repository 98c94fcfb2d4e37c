// A second thread for work that can go on beside the caller's (the samples
// of a long recording made ready while the decoder reads the last ones),
// and the one lock and wake-up the two hand work over with.
#ifndef PLATFORM_WORKER_H_
#define PLATFORM_WORKER_H_

struct Worker;

// Starts `work(worker, argument)` on a thread of its own (`worker` is what
// this returns, known to the work from its first step), with every signal
// blocked in it: interrupts and broken pipes stay the caller's to handle. Null where
// no thread can be started (Windows and WebAssembly builds, or the system
// refuses): the caller then does the work itself.
Worker* start_worker(void (*work)(Worker*, void*), void* argument);

// Waits for the work to return, and lets go of the thread.
void join_worker(Worker* worker);

// The lock the two share, and the wake-up: wait_worker lets go of the lock
// while it waits for a wake_worker, and takes it again. A wait may also end
// without one: callers look again at what they wait for.
void lock_worker(Worker* worker);
void unlock_worker(Worker* worker);
void wait_worker(Worker* worker);
void wake_worker(Worker* worker);

#endif  // PLATFORM_WORKER_H_

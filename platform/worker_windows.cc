// No worker thread on Windows: the caller does the work itself, as it reads
// its input without mapping it there.
#include "platform/worker.h"

Worker* start_worker(void (*)(Worker*, void*), void*) { return nullptr; }
void join_worker(Worker*) {}
void lock_worker(Worker*) {}
void unlock_worker(Worker*) {}
void wait_worker(Worker*) {}
void wake_worker(Worker*) {}

// No worker threads on Windows: the caller does the work itself, as it
// reads its input without mapping it there.
#include "platform/worker.h"

Worker* start_worker(void (*)(void*), void*) { return nullptr; }
void join_worker(Worker*) {}
Handover* make_handover(int) { return nullptr; }
void free_handover(Handover*) {}
void lock_handover(Handover*) {}
void unlock_handover(Handover*) {}
void wait_for_wake(Handover*, int) {}
void wake_party(Handover*, int) {}
void wake_all(Handover*, int) {}

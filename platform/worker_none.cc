// No worker threads, on Windows (which reads its files, not mapped) and in
// the web page (whose files are in memory): the caller does the work
// itself.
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
bool look_out_for(const unsigned& flag, unsigned value) { return flag == value; }
void set_flag(unsigned& flag, unsigned value) { flag = value; }

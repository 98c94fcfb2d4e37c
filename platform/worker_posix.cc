// Worker threads and their handover with POSIX threads.
#include <pthread.h>
#include <signal.h>

#include "platform/plain_new.h"
#include "platform/worker.h"

constexpr int kMostParties = 8;

struct Worker {
  pthread_t thread;
  void (*work)(void*) = nullptr;
  void* argument = nullptr;
};

struct Handover {
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t woken[kMostParties] = {PTHREAD_COND_INITIALIZER, PTHREAD_COND_INITIALIZER, PTHREAD_COND_INITIALIZER,
                                        PTHREAD_COND_INITIALIZER, PTHREAD_COND_INITIALIZER, PTHREAD_COND_INITIALIZER,
                                        PTHREAD_COND_INITIALIZER, PTHREAD_COND_INITIALIZER};
};

namespace {

void* run_work(void* worker) {
  Worker& w = *static_cast<Worker*>(worker);
  w.work(w.argument);
  return nullptr;
}

}  // namespace

Worker* start_worker(void (*work)(void*), void* argument) {
  Worker* worker = plain_new<Worker>();
  if (worker == nullptr) return nullptr;
  worker->work = work;
  worker->argument = argument;
  // The thread starts with the mask it is created under: all blocked, so
  // that a signal the caller holds back is never taken by this thread.
  sigset_t all, before;
  sigfillset(&all);
  pthread_sigmask(SIG_SETMASK, &all, &before);
  const bool started = pthread_create(&worker->thread, nullptr, run_work, worker) == 0;
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (started) return worker;
  plain_delete(worker);
  return nullptr;
}

void join_worker(Worker* worker) {
  pthread_join(worker->thread, nullptr);
  plain_delete(worker);
}

Handover* make_handover(int parties) { return parties <= kMostParties ? plain_new<Handover>() : nullptr; }

void free_handover(Handover* handover) {
  pthread_mutex_destroy(&handover->lock);
  for (pthread_cond_t& woken : handover->woken) pthread_cond_destroy(&woken);
  plain_delete(handover);
}

void lock_handover(Handover* handover) { pthread_mutex_lock(&handover->lock); }
void unlock_handover(Handover* handover) { pthread_mutex_unlock(&handover->lock); }
void wait_for_wake(Handover* handover, int party) { pthread_cond_wait(&handover->woken[party], &handover->lock); }
void wake_party(Handover* handover, int party) { pthread_cond_signal(&handover->woken[party]); }
void wake_all(Handover* handover, int party) { pthread_cond_broadcast(&handover->woken[party]); }

// About 50 microseconds of looking: a look of 15 left a thread asleep
// between two pieces of work as often as not. The compiler's atomic
// operations, not std::atomic: in a build with sanitizers its calls are
// not inlined, and bring in the exception runtime.
constexpr int kLookOut = 1 << 16;

bool look_out_for(const unsigned& flag, unsigned value) {
  for (int i = 0; i < kLookOut; ++i) {
    if (__atomic_load_n(&flag, __ATOMIC_RELAXED) == value) return true;
  }
  return false;
}

void set_flag(unsigned& flag, unsigned value) { __atomic_store_n(&flag, value, __ATOMIC_RELAXED); }

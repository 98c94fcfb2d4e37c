// The worker thread with POSIX threads.
#include <pthread.h>
#include <signal.h>

#include <cstdlib>
#include <new>

#include "platform/worker.h"

struct Worker {
  pthread_t thread;
  pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
  pthread_cond_t woken = PTHREAD_COND_INITIALIZER;
  void (*work)(Worker*, void*) = nullptr;
  void* argument = nullptr;
};

namespace {

void* run_work(void* worker) {
  Worker& w = *static_cast<Worker*>(worker);
  w.work(&w, w.argument);
  return nullptr;
}

}  // namespace

Worker* start_worker(void (*work)(Worker*, void*), void* argument) {
  // From malloc, as the rest of the program's memory: operator new would
  // bring in the runtime's exceptions.
  void* memory = std::malloc(sizeof(Worker));
  if (memory == nullptr) return nullptr;
  Worker* worker = new (memory) Worker;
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
  worker->~Worker();
  std::free(worker);
  return nullptr;
}

void join_worker(Worker* worker) {
  pthread_join(worker->thread, nullptr);
  pthread_mutex_destroy(&worker->lock);
  pthread_cond_destroy(&worker->woken);
  worker->~Worker();
  std::free(worker);
}

void lock_worker(Worker* worker) { pthread_mutex_lock(&worker->lock); }
void unlock_worker(Worker* worker) { pthread_mutex_unlock(&worker->lock); }
void wait_worker(Worker* worker) { pthread_cond_wait(&worker->woken, &worker->lock); }
void wake_worker(Worker* worker) { pthread_cond_broadcast(&worker->woken); }

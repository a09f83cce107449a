/*
 * Backs ThreadSlot with a POSIX thread key whose destructor is `release`; the program aborts when
 * no key can be made.
 */
#include <pthread.h>

#include <cstdlib>

#include "runtime/thread_slot.h"

ThreadSlot::ThreadSlot(void (*release)(void* value)) {
  pthread_key_t key;
  if (pthread_key_create(&key, release) != 0) std::abort();
  key_ = key;
}

void* ThreadSlot::Get() const { return pthread_getspecific(static_cast<pthread_key_t>(key_)); }

void ThreadSlot::Set(void* value) { pthread_setspecific(static_cast<pthread_key_t>(key_), value); }

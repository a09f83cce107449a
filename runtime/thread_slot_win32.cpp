#include <cstdlib>

#include "runtime/thread_slot.h"
#include "runtime/windows_api.h"

// A fiber local slot's callback runs as its thread ends, like a pthread key's destructor.
ThreadSlot::ThreadSlot(void (*release)(void* value)) {
  DWORD key = FlsAlloc(release);
  if (key == FLS_OUT_OF_INDEXES) std::abort();
  key_ = key;
}

void* ThreadSlot::Get() const { return FlsGetValue(key_); }

void ThreadSlot::Set(void* value) { FlsSetValue(key_, value); }

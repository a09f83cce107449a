// A value of each thread's own that is released when its thread ends. A thread_local
// object with a destructor cannot do this on Windows: MinGW-w64's runtime frees a
// thread's thread_local storage before it runs their destructors, which then read
// freed memory. Here the system keeps the value (a pthread key on Linux, a fiber
// local slot on Windows) and hands it to `release` as the thread ends; so a
// thread_local in this program holds only what needs no destructor.
#pragma once

class ThreadSlot {
 public:
  // `release` gets each thread's value, when not null, as that thread ends. A slot is
  // made once for the program's whole run.
  explicit ThreadSlot(void (*release)(void* value));
  ThreadSlot(const ThreadSlot&) = delete;
  ThreadSlot& operator=(const ThreadSlot&) = delete;

  void* Get() const;
  void Set(void* value);

 private:
  unsigned long key_;
};

// Objects made from malloc, not operator new: that would bring in the C++
// runtime's exception machinery, whose start-up costs every run a system
// call.
#ifndef PLATFORM_PLAIN_NEW_H_
#define PLATFORM_PLAIN_NEW_H_

#include <cstdlib>
#include <new>

// A T made in memory from malloc, or null where there is none.
template <typename T>
T* plain_new() {
  void* memory = std::malloc(sizeof(T));
  return memory == nullptr ? nullptr : new (memory) T;
}

// Unmakes what plain_new made.
template <typename T>
void plain_delete(T* object) {
  object->~T();
  std::free(object);
}

#endif  // PLATFORM_PLAIN_NEW_H_

#pragma once
// fastCast<T>(p): what dynamic_cast<T*>(p) gives, for a pointer to a polymorphic object, found
// in a small table after the first time an object of the same dynamic type is asked about.
// Whether an object is a T, and where the T sits in it, depend on its dynamic type alone, so
// the table's answer is the cast's. For walks over a whole scene that look at every node in
// every frame (a dynamic_cast compares type names along the class tree each time); each
// thread keeps a table of its own.
#include <cstddef>
#include <typeinfo>
#include <vector>

namespace engine {

template <class T, class B>
T* fastCast(B* p) {
  if (!p) return nullptr;
  struct Known {
    const std::type_info* type;
    std::ptrdiff_t offset;  // from the object's address to its T part
    bool is;
  };
  thread_local std::vector<Known> table;
  const std::type_info* type = &typeid(*p);
  const char* base = reinterpret_cast<const char*>(p);
  for (const Known& k : table)
    if (k.type == type)
      return k.is ? reinterpret_cast<T*>(const_cast<char*>(base) + k.offset) : nullptr;
  T* cast = dynamic_cast<T*>(p);
  table.push_back({type, cast ? reinterpret_cast<const char*>(cast) - base : 0, cast != nullptr});
  return cast;
}

}  // namespace engine

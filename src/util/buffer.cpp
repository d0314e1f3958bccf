#include "util/buffer.h"

#include <algorithm>
#include <cstdlib>

bool TryResize(std::string& text, size_t size) {
  if (size > text.capacity()) {
    if (size >= text.max_size()) return false;
    // The string grows to at least twice its capacity, and holds its old buffer while it does:
    // that much is asked of the heap first, and the allocation that follows gets what was just
    // freed.
    size_t asked = std::min(std::max(size, text.capacity() * 2), text.max_size());
    void* probe = std::malloc(asked + 1);
    if (probe == nullptr) return false;
    std::free(probe);
  }
  text.resize(size);
  return true;
}

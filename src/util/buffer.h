#pragma once
// Large buffers whose size comes from outside data.
#include <cstddef>
#include <string>

// Resizes text to size when the heap can give that much, false (text unchanged) when it cannot.
// A string's own allocation ends the process on failure (the program has no exceptions); a size
// read from a package must be refused as a result instead.
bool TryResize(std::string& text, size_t size);

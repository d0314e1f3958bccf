#pragma once
// Move-only ownership of a Win32 handle: closes it once, keeps GetLastError intact across the
// close, and never copies (a copy would close twice).
#include <windows.h>

#include <cstdint>
#include <utility>

template <typename Handle, auto Close, intptr_t Invalid = 0>
class unique_any {
public:
  unique_any() = default;
  explicit unique_any(Handle h) : h_(h) {}
  ~unique_any() { reset(); }
  unique_any(const unique_any&) = delete;
  unique_any& operator=(const unique_any&) = delete;
  unique_any(unique_any&& other) noexcept : h_(other.release()) {}
  unique_any& operator=(unique_any&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }

  Handle get() const { return h_; }
  explicit operator bool() const { return h_ != InvalidValue(); }
  Handle release() { return std::exchange(h_, InvalidValue()); }
  void reset(Handle h = InvalidValue()) {
    if (h_ != InvalidValue()) {
      DWORD err = GetLastError();
      Close(h_);
      SetLastError(err);
    }
    h_ = h;
  }
  // For APIs that return a handle through a pointer: closes the current one first.
  Handle* put() {
    reset();
    return &h_;
  }

private:
  static Handle InvalidValue() { return (Handle)Invalid; }
  Handle h_ = InvalidValue();
};

namespace unique_any_detail {
inline void CloseHandleFn(HANDLE h) { ::CloseHandle(h); }
inline void RegCloseKeyFn(HKEY h) { ::RegCloseKey(h); }
inline void DeleteObjectFn(HFONT h) { ::DeleteObject(h); }
inline void FreeLibraryFn(HMODULE h) { ::FreeLibrary(h); }
inline void FindCloseFn(HANDLE h) { ::FindClose(h); }
}  // namespace unique_any_detail

using UniqueHandle = unique_any<HANDLE, unique_any_detail::CloseHandleFn>;
using UniqueFileHandle =
    unique_any<HANDLE, unique_any_detail::CloseHandleFn, -1>;
using UniqueFindHandle = unique_any<HANDLE, unique_any_detail::FindCloseFn, -1>;
using UniqueHkey = unique_any<HKEY, unique_any_detail::RegCloseKeyFn>;
using UniqueHfont = unique_any<HFONT, unique_any_detail::DeleteObjectFn>;
using UniqueHmodule = unique_any<HMODULE, unique_any_detail::FreeLibraryFn>;

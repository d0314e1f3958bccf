#pragma once
// GoogleTest's thread start-up notification, for MinGW's "win32" thread model, whose libstdc++
// has no std::mutex: the same class on a Win32 manual-reset event. Force-included (with
// GTEST_HAS_NOTIFICATION_=1) into GoogleTest and the Win32 test binary.
#include <windows.h>

namespace testing {
namespace internal {
class Notification {
public:
  Notification() : event_(CreateEventA(nullptr, TRUE, FALSE, nullptr)) {}
  ~Notification() { CloseHandle(event_); }
  Notification(const Notification&) = delete;
  Notification& operator=(const Notification&) = delete;
  void Notify() { SetEvent(event_); }
  void WaitForNotification() { WaitForSingleObject(event_, INFINITE); }

private:
  HANDLE event_;
};
}  // namespace internal
}  // namespace testing

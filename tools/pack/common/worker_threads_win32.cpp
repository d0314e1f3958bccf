// Slim reader/writer locks and condition variables: what std::mutex and std::condition_variable are
// made of elsewhere.
#include "common/worker_threads.h"

#include <windows.h>

#include <vector>

struct Monitor::State {
  // These static initializers need no create or destroy call, so the defaulted destructor is
  // enough.
  SRWLOCK Lock = SRWLOCK_INIT;
  CONDITION_VARIABLE Condition = CONDITION_VARIABLE_INIT;
};

int HardwareThreads() {
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  // A reported count of zero becomes 1, which keeps the at-least-1 rule.
  return info.dwNumberOfProcessors == 0 ? 1 : int(info.dwNumberOfProcessors);
}

namespace {
// Carries body and index through the one pointer that CreateThread passes on.
struct ThreadStart {
  const std::function<void(int)>* Body;
  int Index;
};

DWORD WINAPI ThreadMain(LPVOID parameter) {
  auto* start = static_cast<ThreadStart*>(parameter);
  (*start->Body)(start->Index);
  return 0;
}
}  // namespace

// A thread that cannot be created is left out: lead learns how many run.
void RunThreads(int count, const std::function<void(int)>& body,
                const std::function<void(int)>& lead) {
  std::vector<ThreadStart> starts;
  // Reserving every entry up front keeps push_back from reallocating, so the &starts.back() handed
  // to each earlier thread stays valid while that thread runs.
  starts.reserve(size_t(count > 1 ? count - 1 : 0));
  std::vector<HANDLE> threads;
  for (int i = 1; i < count; ++i) {
    starts.push_back({&body, i});
    HANDLE h = CreateThread(nullptr, 0, ThreadMain, &starts.back(), 0, nullptr);
    // A failed CreateThread skips only its own index and later ones are still tried, so the
    // indices that run may have gaps.
    if (h) threads.push_back(h);
  }
  lead(int(threads.size()));
  for (HANDLE h : threads) {
    // Every started thread is waited for before starts, which the threads read, goes out of scope.
    WaitForSingleObject(h, INFINITE);
    CloseHandle(h);
  }
}

Monitor::Monitor() : state_(std::make_unique<State>()) {}
Monitor::~Monitor() = default;
void Monitor::Lock() { AcquireSRWLockExclusive(&state_->Lock); }
void Monitor::Unlock() { ReleaseSRWLockExclusive(&state_->Lock); }
// With flags 0, the lock is taken again exclusively on waking, just as Lock takes it.
void Monitor::Wait() { SleepConditionVariableSRW(&state_->Condition, &state_->Lock, INFINITE, 0); }
void Monitor::NotifyAll() { WakeAllConditionVariable(&state_->Condition); }

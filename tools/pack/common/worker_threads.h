#pragma once
// The few thread primitives the builder needs. The Windows toolchain's thread model has no
// std::thread or std::mutex, so worker_threads_win32.cpp stands in with the system's own calls.
#include <functional>
#include <memory>

// The number of threads the machine runs at once; at least 1.
int HardwareThreads();

// Runs body(1) to body(count - 1) on threads of their own, then body(0) on the calling thread;
// returns when every one has returned, so that no thread outlives the call. body(0) learns how
// many of the others could be started.
void RunThreads(int count, const std::function<void(int index)>& body,
                const std::function<void(int started)>& lead);

// One lock with one condition to wait for.
class Monitor {
public:
  Monitor();
  ~Monitor();
  Monitor(const Monitor&) = delete;
  Monitor& operator=(const Monitor&) = delete;

  void Lock();
  void Unlock();
  void Wait();  // with the lock held: releases it until notified, then holds it again
  void NotifyAll();

private:
  struct State;
  std::unique_ptr<State> state_;
};

class MonitorLock {
public:
  explicit MonitorLock(Monitor& monitor) : monitor_(monitor) { monitor_.Lock(); }
  ~MonitorLock() { monitor_.Unlock(); }
  MonitorLock(const MonitorLock&) = delete;
  MonitorLock& operator=(const MonitorLock&) = delete;

private:
  Monitor& monitor_;
};

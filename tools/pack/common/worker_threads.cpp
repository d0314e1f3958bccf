/*
 * Builds the thread helpers on the standard library. RunThreads starts helpers with std::thread,
 * runs lead on the calling thread, then joins them all. Monitor keeps its mutex and condition
 * variable behind an opaque State.
 */
#include "common/worker_threads.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

struct Monitor::State {
  std::mutex Mutex;
  std::condition_variable Condition;
};

int HardwareThreads() {
  unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : int(n);
}

// A thread that cannot be created is left out: lead learns how many run.
void RunThreads(int count, const std::function<void(int)>& body,
                const std::function<void(int)>& lead) {
  std::vector<std::thread> threads;
  try {
    // The first thread that cannot start throws std::system_error and ends the loop, so only the
    // indices below it run.
    for (int i = 1; i < count; ++i) threads.emplace_back(body, i);
  } catch (const std::system_error&) {
  }
  lead(int(threads.size()));
  for (std::thread& t : threads) t.join();
}

Monitor::Monitor() : state_(std::make_unique<State>()) {}
Monitor::~Monitor() = default;
void Monitor::Lock() { state_->Mutex.lock(); }
void Monitor::Unlock() { state_->Mutex.unlock(); }

void Monitor::Wait() {
  // adopt_lock takes over the lock the caller holds; release keeps the unique_lock from unlocking
  // it on return.
  std::unique_lock<std::mutex> lock(state_->Mutex, std::adopt_lock);
  state_->Condition.wait(lock);
  lock.release();  // the caller still holds it
}

void Monitor::NotifyAll() { state_->Condition.notify_all(); }

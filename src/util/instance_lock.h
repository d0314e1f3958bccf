#pragma once
// Single-instance decisions that a name alone cannot forge. A window class or an atom is a name
// any program on the desktop can take, so "another instance of ours runs" also needs a lock
// object that only we can make: a mutex in a private namespace whose boundary names the
// Administrators when we run elevated (util/instance_lock_win32.h).
#include <string>

// What the lock of one key showed.
enum class TLockState {
  Ours,           // we made it: no other instance of ours holds it
  OtherInstance,  // it was there, made by a party we trust: another instance of ours
  Unknown,        // it could not be made or was made by somebody else: no proof either way
};

// The object name of a key (a status window's class: a full path or ".AutoUpdate." and a
// name): backslashes, which object names cannot hold, become "/", letters are upper-cased
// (classes and paths compare without case), and a key too long for an object name is cut and
// followed by a hash of the whole.
std::string InstanceLockName(const std::string& key);

// True when another instance of ours runs: a window of its class is there and so is its lock.
// A window without the lock is somebody else's name-squatting; a lock without the window is an
// instance that has not opened its window yet or has closed it, and does not keep us from
// running.
bool OtherInstanceRuns(bool windowFound, TLockState lock);

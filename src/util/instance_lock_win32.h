#pragma once
// The lock objects behind the single-instance decisions (util/instance_lock.h): a mutex per key
// in a private namespace whose boundary names the Administrators when we run elevated (the
// user otherwise), so that a program of lower rights can neither make the lock first nor open
// it. Where the system has no private namespaces (before Vista, and Wine), the mutex lives in
// the session's namespace; either way it counts as another instance's only when its owner is a
// party we trust (SYSTEM or the Administrators when elevated: a program of lower rights cannot
// give an object that owner).
#include <string>

#include "util/instance_lock.h"

// Makes the lock of key and keeps it for the life of the process: Ours; OtherInstance when an
// instance of ours made it first; Unknown when it cannot be made or was made by somebody else.
TLockState TakeInstanceLock(const std::string& key);
// Looks at the lock of key without taking it: OtherInstance when an instance of ours holds it,
// Unknown otherwise.
TLockState PeekInstanceLock(const std::string& key);

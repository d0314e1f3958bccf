#pragma once
#include <string>

// Returns once no top-level window of the class (and title; empty matches any) exists,
// dispatching messages and sleeping 100 ms between looks.
void WaitWhileWindow(const std::string& className, const std::string& title);

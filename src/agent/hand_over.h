#pragma once
// The hand-over from the plain agent to its "X_" copy, as text: the arguments the copy is
// started with and the host address that "/WM_MSG=" carries.
#include <cstdint>
#include <string>

// From the plain agent's command tail: " /TRANSIENTx=" and the "/TRANSIENT=" list when one is
// given, then " /SleepX=" and the "/DELAY=" value when one is given; empty otherwise.
std::string AgentCopyArguments(const std::string& tail);

// A "/WM_MSG=" value "window:message" read as the ":"-enclosed list (":window:message:", also
// what the log shows). A missing or non-numeric number is 0, and so is one that does not fit
// in 32 bits: it could only name some other window.
struct THostAddress {
  uint32_t window = 0;
  uint32_t message = 0;
  std::string list;
};
THostAddress ParseHostAddress(const std::string& value);

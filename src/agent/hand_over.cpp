// Arguments of the agent copy and the host address of "/WM_MSG=".
#include "agent/hand_over.h"

#include "util/sub.h"
#include "util/switches.h"

namespace {

uint32_t Item32(const std::string& list, int index) {
  // Any missing or unreadable item defaults to 0; a value outside 0..UINT32_MAX, such as -5 or
  // 4294967296, also becomes 0.
  int64_t value = SUB::ItemInt64(list, index, 0);
  return value >= 0 && value <= int64_t(UINT32_MAX) ? uint32_t(value) : 0;
}

}  // namespace

std::string AgentCopyArguments(const std::string& tail) {
  std::string arguments;
  // Each switch found adds a leading blank, so the result can follow the quoted path directly.
  std::string transient = SwitchValue(tail, "/TRANSIENT=", "");
  if (!transient.empty()) arguments += " /TRANSIENTx=" + transient;
  std::string delay = SwitchValue(tail, "/DELAY=", "");
  if (!delay.empty()) arguments += " /SleepX=" + delay;
  return arguments;
}

THostAddress ParseHostAddress(const std::string& value) {
  THostAddress address;
  // Wrapped in colons so item 0 is the window and item 1 the message: "12:34" gives ":12:34:", so
  // window 12 and message 34.
  address.list = ":" + value + ":";
  address.window = Item32(address.list, 0);
  address.message = Item32(address.list, 1);
  return address;
}

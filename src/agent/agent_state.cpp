// Agent state, override flags and their text form.
#include "agent/agent_state.h"

#include <limits>

#include "util/sub.h"
#include "util/text.h"

TAgentState& AgentState() {
  static TAgentState state;
  return state;
}

std::string TransientListText(const TOverrideFlags& flags) {
  std::string list = "|";
  for (uint8_t flag : flags) list += std::to_string(flag) + "|";
  return list;
}

void ApplyTransientList(const std::string& list, TOverrideFlags& flags) {
  for (int i = 0; i < OverrideFlagCount; ++i) {
    std::optional<int64_t> value = ParseInt64(SUB::Item(list, i));
    // Masking keeps the low 8 bits: -1 becomes 255 (unset) and 257 becomes 1.
    if (value) flags[static_cast<size_t>(i)] = static_cast<uint8_t>(*value & 0xFF);
  }
}

bool EffectiveSwitch(uint8_t flag, bool fileValue) {
  // Any set value other than exactly 1, such as 0 or 2, reads as off.
  return flag == OverrideUnset ? fileValue : flag == 1;
}

int64_t SaturatingAdd(int64_t a, int64_t b) {
  int64_t sum;
  // The builtin reports overflow instead of wrapping; overflow needs b to have a's sign, so b's
  // sign picks which bound to return.
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
}

int32_t LowInt32(int64_t value) {
  // Going through unsigned types makes the truncation modular: 4294967295 gives -1 and 4294967301
  // gives 5.
  return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

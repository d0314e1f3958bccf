/*
 * Scores a process's top-level windows to pick its main one. Add fills parallel arrays, Score
 * recomputes every score from them, and MainWindow reads the scores, so Score must follow the last
 * Add. TopOwner's walk is cut at Capacity steps.
 */
#include "process/main_window_choice.h"

namespace {

// Real owner chains are a few windows deep; a walk this long has met a loop.
constexpr int MaxOwnerSteps = TAnalizer::Capacity;

}  // namespace

uintptr_t TopOwner(uintptr_t window, OwnerLookup ownerOf, void* context) {
  uintptr_t current = window;
  for (int step = 0; step < MaxOwnerSteps; ++step) {
    uintptr_t owner = ownerOf(current, context);
    if (owner == 0) return current;
    current = owner;
  }
  return 0;
}

bool TAnalizer::Add(uintptr_t window, uintptr_t topOwner, bool hasTitle, bool visible) {
  if (count_ >= Capacity) return false;
  windows_[count_] = window;
  topOwners_[count_] = topOwner;
  titled_[count_] = hasTitle;
  visible_[count_] = visible;
  scores_[count_] = 0;
  ++count_;
  return true;
}

void TAnalizer::Score() {
  for (int i = 0; i < count_; ++i) scores_[i] = 0;
  for (int i = 0; i < count_; ++i) {
    // An unowned window is its own top owner and credits itself. A hidden unowned A owning visible
    // titled B and C scores 3*4+0 = 12; B and C score 0*4+3 = 3.
    if (topOwners_[i] == 0) continue;
    for (int j = 0; j < count_; ++j) {
      if (windows_[j] == topOwners_[i]) ++scores_[j];
    }
  }
  for (int i = 0; i < count_; ++i) {
    int extra = (titled_[i] ? 2 : 0) + (visible_[i] ? 1 : 0);
    scores_[i] = static_cast<uint16_t>(scores_[i] * 4 + extra);
  }
}

uint16_t TAnalizer::ScoreOf(int index) const {
  return index >= 0 && index < count_ ? scores_[index] : 0;
}

uintptr_t TAnalizer::MainWindow() const {
  int best = -1;
  for (int i = 0; i < count_; ++i) {
    // Strict > keeps the first of equal scores.
    if (scores_[i] > 0 && (best < 0 || scores_[i] > scores_[best])) best = i;
  }
  return best < 0 ? 0 : windows_[best];
}

#pragma once
// Choosing a process's main window among its top-level windows. A window that others hang
// from by owner links weighs four times more than a title and visibility together, so a
// hidden unowned window that owns the visible ones is the main window. Windows are plain
// values here (handles as integers) so that the rule is the same wherever they come from.
#include <cstdint>

// The owner of a window, or 0 for an unowned one.
using OwnerLookup = uintptr_t (*)(uintptr_t window, void* context);

// Follows owner links to the top-most owner (an unowned window is its own). A chain longer
// than any real one (a loop of owners) gives 0: no owner to credit.
uintptr_t TopOwner(uintptr_t window, OwnerLookup ownerOf, void* context);

class TAnalizer {
public:
  // The table's room; it also keeps a score (windows * 4 + 3) within 16 bits.
  static constexpr int Capacity = 2001;

  explicit TAnalizer(uint32_t pid) : pid_(pid) {}
  uint32_t Pid() const { return pid_; }
  int Count() const { return count_; }
  // False when the table is full: the window is not stored.
  bool Add(uintptr_t window, uintptr_t topOwner, bool hasTitle, bool visible);
  // Scores of every stored window, in the order they were added.
  void Score();
  uint16_t ScoreOf(int index) const;
  // The first stored window with the highest score (Score() first); 0 when every score is 0.
  uintptr_t MainWindow() const;

private:
  uint32_t pid_;
  int count_ = 0;
  uintptr_t windows_[Capacity] = {};
  uintptr_t topOwners_[Capacity] = {};
  bool titled_[Capacity] = {};
  bool visible_[Capacity] = {};
  uint16_t scores_[Capacity] = {};
};

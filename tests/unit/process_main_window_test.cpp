/*
 * Tests how TAnalizer chooses a main window among one process's windows. Each window is added with
 * its top owner, found by TopOwner through a caller-supplied lookup, and with title and visibility
 * flags. Score then weighs the table, and MainWindow returns the best-scoring window, the first of
 * equals, or 0. Here the owner links come from a std::map passed through the void* context.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "process/main_window_choice.h"

namespace {

using Owners = std::map<uintptr_t, uintptr_t>;

// A window missing from the map has owner 0, which marks it as unowned.
uintptr_t OwnerFromMap(uintptr_t window, void* context) {
  const Owners& owners = *static_cast<const Owners*>(context);
  auto it = owners.find(window);
  return it == owners.end() ? 0 : it->second;
}

uintptr_t Top(const Owners& owners, uintptr_t window) {
  // const_cast only fits the void* context; OwnerFromMap reads the map through a const pointer.
  return TopOwner(window, OwnerFromMap, const_cast<Owners*>(&owners));
}

TEST(ProcessMainWindow, TopOwnerFollowsLinks) {
  // Window 3 leads to 2 and then to unowned 1; 10 and 11 own each other, and 20 owns itself, so
  // both give 0.
  const Owners owners{{2, 1}, {3, 2}, {10, 11}, {11, 10}, {20, 20}};
  EXPECT_EQ(Top(owners, 1), 1u);   // unowned: itself
  EXPECT_EQ(Top(owners, 3), 1u);   // two links up
  EXPECT_EQ(Top(owners, 10), 0u);  // a loop ends, with no owner
  EXPECT_EQ(Top(owners, 20), 0u);  // owns itself
}

struct Win {
  uintptr_t handle;
  bool titled;
  bool visible;
};

// Scores windows of one process, given their owner links, and returns the choice.
uintptr_t Choose(const std::vector<Win>& windows, const Owners& owners,
                 std::vector<uint16_t>* scores = nullptr) {
  auto analizer = std::make_unique<TAnalizer>(42);
  for (const Win& w : windows) analizer->Add(w.handle, Top(owners, w.handle), w.titled, w.visible);
  analizer->Score();
  if (scores) {
    for (int i = 0; i < analizer->Count(); ++i) scores->push_back(analizer->ScoreOf(i));
  }
  return analizer->MainWindow();
}

TEST(ProcessMainWindow, Scores) {
  struct Case {
    const char* what;
    std::vector<Win> windows;
    Owners owners;
    uintptr_t main;
    std::vector<uint16_t> scores;
  };
  // Going by these numbers, a window gets 2 for a title, 1 for being visible, and 4 for each
  // window in the table whose top owner it is, itself included. Window 7 thus gets 4 for itself
  // and 4 each for 5 and 6, 12 in all. A window owned from outside the table gets nothing for
  // itself.
  const Case cases[] = {
      {"owned hidden window wins over titled visible ones",
       {{5, true, true}, {6, true, true}, {7, false, false}}, {{5, 7}, {6, 7}}, 7, {3, 3, 12}},
      {"titled beats visible", {{1, false, true}, {2, true, false}}, {}, 2, {5, 6}},
      {"first of equals wins", {{1, true, true}, {2, true, true}}, {}, 1, {7, 7}},
      {"unowned beats owned", {{3, true, true}, {4, false, false}}, {{3, 9}}, 4, {3, 4}},
      {"owner outside the table gives nothing",
       {{3, false, false}, {4, false, true}}, {{3, 9}}, 4, {0, 5}},
      {"score 0 never wins", {{3, false, false}}, {{3, 9}}, 0, {0}},
      {"owner loop gives nothing", {{10, false, false}, {11, false, false}},
       {{10, 11}, {11, 10}}, 0, {0, 0}},
      {"no windows", {}, {}, 0, {}},
  };
  for (const Case& c : cases) {
    std::vector<uint16_t> scores;
    EXPECT_EQ(Choose(c.windows, c.owners, &scores), c.main) << c.what;
    EXPECT_EQ(scores, c.scores) << c.what;
  }
}

TEST(ProcessMainWindow, TableStopsAtCapacity) {
  auto analizer = std::make_unique<TAnalizer>(7);
  // Every window owned by window 1; one more is refused rather than written past the end.
  for (uintptr_t w = 1; w <= TAnalizer::Capacity; ++w) {
    ASSERT_TRUE(analizer->Add(w, 1, false, false)) << w;
  }
  // The full table refuses the extra window and returns false.
  EXPECT_FALSE(analizer->Add(99999, 99999, true, true));
  EXPECT_EQ(analizer->Count(), TAnalizer::Capacity);
  analizer->Score();
  EXPECT_EQ(analizer->ScoreOf(0), TAnalizer::Capacity * 4);  // fits in 16 bits
  // An index past the table reads as score 0.
  EXPECT_EQ(analizer->ScoreOf(TAnalizer::Capacity), 0);     // beyond the table
  EXPECT_EQ(analizer->MainWindow(), 1u);
}

TEST(ProcessMainWindow, ScoringTwiceGivesTheSameScores) {
  TAnalizer analizer(1);
  analizer.Add(1, 1, true, false);
  analizer.Score();
  // A second Score rebuilds the scores instead of adding to them: 4 + 2 stays 6 and does not
  // become 12.
  analizer.Score();
  EXPECT_EQ(analizer.ScoreOf(0), 6);
}

}  // namespace

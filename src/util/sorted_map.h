#pragma once

// A map kept as a vector sorted by key, found by binary search. For the stub's lookup tables
// (files made by one extraction, processes seen in one window walk): a std::map would link the
// library's red-black tree code for them alone.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

template <class Key, class Value>
class TSortedMap {
 public:
  const Value* Find(const Key& key) const {
    size_t at = Position(key);
    return at < entries_.size() && entries_[at].first == key ? &entries_[at].second : nullptr;
  }

  // Gives key this value, replacing the one it had; returns the stored value.
  Value& Set(const Key& key, Value value) {
    size_t at = Position(key);
    if (at < entries_.size() && entries_[at].first == key) {
      entries_[at].second = std::move(value);
      return entries_[at].second;
    }
    return entries_.insert(entries_.begin() + static_cast<std::ptrdiff_t>(at),
                           {key, std::move(value)})->second;
  }

  size_t Size() const { return entries_.size(); }

 private:
  size_t Position(const Key& key) const {
    auto at = std::lower_bound(entries_.begin(), entries_.end(), key,
                               [](const std::pair<Key, Value>& entry, const Key& wanted) {
                                 return entry.first < wanted;
                               });
    return static_cast<size_t>(at - entries_.begin());
  }

  std::vector<std::pair<Key, Value>> entries_;
};

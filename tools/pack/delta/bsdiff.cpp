/*
 * Produces a bsdiff-style patch. Differ suffix-sorts the old bytes, then walks the new bytes,
 * binary-searching for long matches, and emits each match as a control triple, a run-encoded add
 * diff and extra bytes. Every comparison adds to work_. Past the budget, Run fails and BsDiff
 * falls back to ExtraOnly.
 */
#include "delta/bsdiff.h"

#include <divsufsort.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {
using Index = int64_t;

class Differ {
public:
  Differ(std::string_view oldBytes, std::string_view newBytes, uint64_t budget)
      : old_(reinterpret_cast<const uint8_t*>(oldBytes.data())),
        new_(reinterpret_cast<const uint8_t*>(newBytes.data())),
        oldSize_(Index(oldBytes.size())), newSize_(Index(newBytes.size())), budget_(budget) {}

  bool Run(std::string& out, DiffStats& stats);

private:
  // Length of the common start of old_[o...] and new_[n...].
  Index MatchLength(Index o, Index n) {
    Index limit = std::min(oldSize_ - o, newSize_ - n), i = 0;
    while (i < limit && old_[o + i] == new_[n + i]) ++i;
    // The extra 1 charges even a zero-length comparison, so the budget also bounds searches that
    // find nothing.
    work_ += uint64_t(i) + 1;
    return i;
  }
  // True when old_[o...] sorts before new_[n...] over their common length.
  bool Before(Index o, Index n) {
    Index limit = std::min(oldSize_ - o, newSize_ - n), i = 0;
    while (i < limit && old_[o + i] == new_[n + i]) ++i;
    work_ += uint64_t(i) + 1;
    return i < limit && old_[o + i] < new_[n + i];
  }
  // The longest match of new_[n...] among the suffixes sa_[st..en].
  Index Search(Index n, Index st, Index en, Index& pos) {
    // Narrows to two neighbouring suffixes that bracket new_[n...]; the longer match is one of
    // them.
    while (en - st >= 2) {
      Index x = st + (en - st) / 2;
      if (Before(sa_[x], n)) st = x; else en = x;
    }
    Index x = MatchLength(sa_[st], n), y = MatchLength(sa_[en], n);
    pos = x > y ? sa_[st] : sa_[en];
    return std::max(x, y);
  }
  void Emit(std::string& out, Index lastScan, Index lastPos, Index lenF, Index extra, Index seek);

  const uint8_t* old_;
  const uint8_t* new_;
  Index oldSize_, newSize_;
  uint64_t budget_;
  uint64_t work_ = 0;
  std::vector<saidx_t> sa_;
};

void Differ::Emit(std::string& out, Index lastScan, Index lastPos, Index lenF, Index extra,
                  Index seek) {
  PutControl(out, uint64_t(lenF), uint64_t(extra), seek);
  PutDiffRuns(out, new_ + lastScan, old_ + lastPos, size_t(lenF));
  out.append(reinterpret_cast<const char*>(new_) + lastScan + lenF, size_t(extra));
}

bool Differ::Run(std::string& out, DiffStats& stats) {
  if (oldSize_ == 0) return false;
  sa_.resize(size_t(oldSize_));
  if (divsufsort(old_, sa_.data(), saidx_t(oldSize_)) != 0) return false;
  Index scan = 0, len = 0, pos = 0, lastScan = 0, lastPos = 0, lastOffset = 0;
  while (scan < newSize_) {
    Index oldScore = 0;
    Index scsc = scan += len;
    for (; scan < newSize_; ++scan) {
      if (work_ > budget_) return false;
      len = Search(scan, 0, oldSize_ - 1, pos);
      for (; scsc < scan + len; ++scsc)
        if (scsc + lastOffset < oldSize_ && old_[scsc + lastOffset] == new_[scsc]) ++oldScore;
      // Stops when the match only continues the old alignment, or when it beats that alignment by
      // more than 8 bytes.
      if ((len == oldScore && len != 0) || len > oldScore + 8) break;
      if (scan + lastOffset < oldSize_ && old_[scan + lastOffset] == new_[scan]) --oldScore;
    }
    // A match that only continues the old alignment is not emitted; the outer loop skips past it.
    if (len == oldScore && scan != newSize_) continue;
    // Forward extension of the last match, backward extension of this one.
    Index s = 0, sf = 0, lenF = 0;
    // Extends the last match forward to where 2 × matches − length peaks. Matches at i = 0 and 1
    // and a miss at 2 give scores 1, 2 and 1, so lenF = 2.
    for (Index i = 0; lastScan + i < scan && lastPos + i < oldSize_;) {
      if (old_[lastPos + i] == new_[lastScan + i]) ++s;
      ++i;
      if (s * 2 - i > sf * 2 - lenF) { sf = s; lenF = i; }
    }
    Index lenB = 0;
    if (scan < newSize_) {
      Index sb = 0;
      s = 0;
      // Uses the same score, counted backward from this match's start in both old and new.
      for (Index i = 1; scan >= lastScan + i && pos >= i; ++i) {
        if (old_[pos - i] == new_[scan - i]) ++s;
        if (s * 2 - i > sb * 2 - lenB) { sb = s; lenB = i; }
      }
    }
    if (lastScan + lenF > scan - lenB) {  // the two overlap: split where it scores best
      // lenS is the point in the overlap where forward matches minus backward matches peak; the
      // forward part keeps the overlap up to it and the backward part keeps the rest.
      Index overlap = (lastScan + lenF) - (scan - lenB), ss = 0, lenS = 0;
      s = 0;
      for (Index i = 0; i < overlap; ++i) {
        if (new_[lastScan + lenF - overlap + i] == old_[lastPos + lenF - overlap + i]) ++s;
        if (new_[scan - lenB + i] == old_[pos - lenB + i]) --s;
        if (s > ss) { ss = s; lenS = i + 1; }
      }
      lenF += lenS - overlap;
      lenB -= lenS;
    }
    work_ += uint64_t(scan - lastScan);
    Index extra = (scan - lenB) - (lastScan + lenF);
    // The seek moves the patcher from the end of the add run to the start of this match's backward
    // extension in the old.
    Emit(out, lastScan, lastPos, lenF, extra, (pos - lenB) - (lastPos + lenF));
    stats.Matched += uint64_t(lenF);
    if (lenF > 0) stats.Offset = lastPos - lastScan;
    lastScan = scan - lenB;
    lastPos = pos - lenB;
    lastOffset = pos - scan;
  }
  stats.EndOld = uint64_t(lastPos);  // where the last seek went
  return true;
}
}  // namespace

namespace {
void PutVarint(std::string& out, uint64_t v) {
  // Packs seven bits per byte, low bits first, with the top bit set while more bytes follow: 300
  // becomes 0xAC 0x02.
  for (; v >= 0x80; v >>= 7) out += char(uint8_t(v | 0x80));
  out += char(uint8_t(v));
}

// A run of other bytes ends where eight zeros or more follow: a shorter gap costs less in the
// run than as a run pair of its own. at(i) is the diff's byte i.
template <class At>
void PutRuns(std::string& out, size_t size, At at) {
  constexpr size_t MinGap = 8;
  size_t i = 0;
  while (i < size) {
    size_t zeros = 0;
    while (i + zeros < size && at(i + zeros) == 0) ++zeros;
    // The run spans nonzero bytes and gaps shorter than MinGap; a longer gap becomes the next
    // pair's zero count. The bytes 0 0 5 0 0 3, then eight zeros, then 7 give the pairs (2, 4: 5 0
    // 0 3) and (8, 1: 7).
    size_t start = i + zeros, end = start, gap = 0;
    while (end + gap < size) {
      if (at(end + gap) != 0) {
        end += gap + 1;
        gap = 0;
      } else if (++gap >= MinGap) {
        break;
      }
    }
    PutVarint(out, zeros);
    PutVarint(out, end - start);
    for (size_t k = start; k < end; ++k) out += char(at(k));
    i = end;
  }
}
}  // namespace

void PutControl(std::string& out, uint64_t add, uint64_t extra, int64_t seek) {
  // Each of the three values goes out as 8 little-endian bytes; a negative seek goes in as two's
  // complement.
  for (uint64_t v : {add, extra, uint64_t(seek)})
    for (int i = 0; i < 8; ++i) out += char(uint8_t(v >> (8 * i)));
}

void PutDiffRuns(std::string& out, std::string_view diff) {
  PutRuns(out, diff.size(), [&](size_t i) { return uint8_t(diff[i]); });
}

void PutDiffRuns(std::string& out, const uint8_t* newBytes, const uint8_t* oldBytes, size_t size) {
  // The difference wraps modulo 256, and equal bytes give 0.
  PutRuns(out, size, [&](size_t i) { return uint8_t(newBytes[i] - oldBytes[i]); });
}

std::string ExtraOnly(std::string_view newBytes) {
  std::string out;
  if (newBytes.empty()) return out;
  PutControl(out, 0, newBytes.size(), 0);
  out.append(newBytes);
  return out;
}

std::string BsDiff(std::string_view oldBytes, std::string_view newBytes, DiffStats* stats,
                   uint64_t workFactor, uint64_t workFloor) {
  if (oldBytes.size() > MaxDiffOld) throw std::length_error("old bytes too large to diff");
  // With the defaults, 1 MiB old and 1 MiB new allow 64 × 2 MiB + 16 MiB = 144 Mi comparisons.
  uint64_t budget = workFactor * (oldBytes.size() + newBytes.size()) + workFloor;
  Differ differ(oldBytes, newBytes, budget);
  std::string out;
  DiffStats got;
  bool done = differ.Run(out, got);
  if (!done) {
    out = ExtraOnly(newBytes);
    got = DiffStats{};
    // With an empty old, Run fails without reaching the budget, so that case is not counted as a
    // give-up.
    got.GaveUp = !oldBytes.empty();
  }
  if (stats) *stats = got;
  return out;
}

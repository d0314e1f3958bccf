/*
 * Implements SUB's delimited lists over std::string. Readers (Count, Item, IndexOf, Contains,
 * Value) scan the list text in place and stop at its first NUL. Builders split the list with Walk
 * and rejoin the items with NUL as a provisional delimiter, then Normalize swaps each NUL for the
 * first candidate character that no item contains, so an item may hold the list's old delimiter.
 * Delete, Reverse, Distinct and TrimEmpty only regroup existing items, so they rejoin with the
 * list's own delimiter. SetItem and Add keep the old delimiter when the new text does not hold it.
 */
#include "util/sub.h"

#include <algorithm>
#include <string_view>

#include "util/text.h"

namespace {

// Builders join items with it before Normalize replaces it with a real delimiter; readers stop at
// it (Scanned), so it is never read as part of a list.
constexpr char kProvisional = '\0';
// FreeDelimiter tries these in this order; '|' comes first, so items without '|' come out as
// "|a|b|".
constexpr char kCandidates[] = {'|', '*', '~', '^', '!', '@', '#', '$', '&', '\xFF'};

// Reading stops at a NUL, as it would in a C string: text after it is not part of the list.
std::string_view Scanned(const std::string& list) {
  const size_t nul = list.find(kProvisional);
  return std::string_view(list).substr(0, nul == std::string::npos ? list.size() : nul);
}

// Every item closed by a delimiter, in order; text after the last delimiter is not an item.
std::vector<std::string_view> Walk(const std::string& list) {
  std::vector<std::string_view> items;
  const std::string_view text = Scanned(list);
  if (text.empty()) return items;
  const char delimiter = text[0];
  // Start at 1 because the first character opens the list and belongs to no item.
  size_t start = 1;
  // Example: "|a||b|" gives "a", "" and "b"; "|a|b" gives only "a", since "b" is never closed.
  for (size_t pos = text.find(delimiter, start); pos != std::string_view::npos;
       pos = text.find(delimiter, start)) {
    items.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  return items;
}

// Gives "\0a\0b\0" for "a" and "b", which is not a finished list until Normalize picks a delimiter
// for it.
std::string JoinProvisional(const std::vector<std::string_view>& texts) {
  std::string out(1, kProvisional);
  for (std::string_view t : texts) {
    out.append(t);
    out.push_back(kProvisional);
  }
  return out;
}

// Used only on items that Walk took from a list with this delimiter, so no item can contain it.
std::string Join(char delimiter, const std::vector<std::string_view>& texts) {
  std::string out(1, delimiter);
  for (std::string_view t : texts) {
    out.append(t);
    out.push_back(delimiter);
  }
  return out;
}

// The item at index, or "" past the end, as Item reads it from a list already walked.
std::string_view ItemAt(const std::vector<std::string_view>& items, int index) {
  return index >= 0 && size_t(index) < items.size() ? items[size_t(index)] : std::string_view();
}

// Name (before the first '=') or value (after it) of an item; both empty without '='.
std::string_view NamePart(std::string_view item, bool wantName) {
  const size_t eq = item.find('=');
  if (eq == std::string_view::npos) return {};
  return wantName ? item.substr(0, eq) : item.substr(eq + 1);
}

// An item without '=' adds an empty part, so the result has one item per input item: "|A=1|B|"
// gives the names "|A||".
std::string NamesOrValues(const std::string& list, bool trim, bool wantName) {
  std::vector<std::string> parts;
  for (std::string_view item : Walk(list)) {
    std::string_view part = NamePart(item, wantName);
    parts.push_back(trim ? Trim(part) : std::string(part));
  }
  return SUB::Normalize(JoinProvisional({parts.begin(), parts.end()}));
}

// Blanks before '=' do not belong to the name: "LANG  = 09" is read as "LANG= 09".
std::string SqueezeBeforeEquals(std::string text, bool all) {
  // Without a blank there is nothing to squeeze.
  if (text.find(' ') == std::string::npos) return text;
  if (all) {
    for (size_t pos = text.find(" ="); pos != std::string::npos; pos = text.find(" =", pos)) {
      text.erase(pos, 1);
      // Each erase shifts the rest of the blank run one place left, so stepping back one removes
      // the whole run: "A  =" becomes "A =", then "A=".
      pos = pos > 0 ? pos - 1 : 0;
    }
    return text;
  }
  // Only the first " =" and the blanks right before it are removed; later ones stay.
  const size_t first = text.find(" =");
  if (first == std::string::npos) return text;
  size_t runStart = first;
  while (runStart > 0 && text[runStart - 1] == ' ') --runStart;
  text.erase(runStart, first + 1 - runStart);
  return text;
}

}  // namespace

int SUB::Count(const std::string& list) {
  // A list needs two characters and must end with its first one: "|a|b|" counts 2, "|a|b" counts
  // 0, and "||" counts one empty item.
  if (list.size() < 2 || list.back() != list.front()) return 0;
  const std::string_view text = Scanned(list);
  if (text.empty()) return 0;
  return static_cast<int>(std::count(text.begin() + 1, text.end(), text[0]));
}

std::string SUB::Item(const std::string& list, int index, const std::string& def) {
  // An empty or unclosed list counts 0, so -1 stays negative and def is returned.
  if (index == -1) index = Count(list) - 1;
  if (index < 0) return def;
  // Walks only as far as the item asked for: readers call this once per item in loops.
  const std::string_view text = Scanned(list);
  if (text.empty()) return def;
  size_t start = 1;
  for (int i = 0;; ++i) {
    const size_t pos = text.find(text[0], start);
    if (pos == std::string_view::npos) return def;
    // Example: Item("|a||b|", 1) finds the next '|' at start 3, right where the item begins, and
    // returns def.
    if (i == index) return pos == start ? def : std::string(text.substr(start, pos - start));
    start = pos + 1;
  }
}

int64_t SUB::ItemInt64(const std::string& list, int index, int64_t def) {
  return ParseInt64(Item(list, index)).value_or(def);
}

int SUB::IndexOf(const std::string& list, const std::string& text, int notFound, bool prefix) {
  // Upper-casing both sides makes the match ignore case; after trimming, the list's first
  // character is taken as the delimiter.
  const std::string prepared = UpperCase(Trim(Scanned(list)));
  if (prepared.empty() || text.empty()) return notFound;
  const char delimiter = prepared[0];
  const std::string upper = UpperCase(text);
  // The text is tried as given, then trimmed; with prefix the closing delimiter is left off, so
  // "|APPLE|" matches "app".
  for (const std::string& form : {upper, Trim(upper)}) {
    std::string pattern = delimiter + form;
    if (!prefix) pattern += delimiter;
    // Example: in "|A|B|" the pattern "|B|" is found at 2, and the one delimiter in positions 1 to
    // 2 gives index 1.
    const size_t pos = prepared.find(pattern);
    if (pos == std::string::npos) continue;
    // Delimiters before the match, not counting the opening one, give the item's index.
    return static_cast<int>(std::count(prepared.begin() + 1, prepared.begin() + pos + 1,
                                       delimiter));
  }
  return notFound;
}

bool SUB::Contains(const std::string& list, const std::string& text, bool ignoreCase,
                   bool trim) {
  // hay is a copy cut at the first NUL; with trim, both hay and needle lose their outer blanks
  // before the pattern is built from hay's first character.
  std::string hay(Scanned(list));
  std::string needle = text;
  if (trim) {
    hay = Trim(hay);
    needle = Trim(needle);
  }
  if (hay.empty() || needle.empty()) return false;
  // Wrapping the needle in delimiters means it matches only a whole item: "|ab|" does not contain
  // "a".
  const std::string pattern = hay[0] + needle + hay[0];
  return ignoreCase ? FindText(hay, pattern) != std::string::npos
                    : hay.find(pattern) != std::string::npos;
}

std::string SUB::Value(const std::string& list, const std::string& name, const std::string& def,
                       const std::string& emptyDefault, bool squeezeAll, bool ignoreCase) {
  // Shorter or unclosed lists give def.
  if (list.size() < 3 || list.back() != list.front()) return def;
  const char delimiter = list[0];
  std::string key = delimiter + name;
  // The name is matched together with its '='; the name "=" gets a second one, so the search is
  // for "|==".
  if (name == "=" || key.back() != '=') key += '=';
  // Example: "|LANG  = 09|X=1|" with name "lang" becomes "|LANG= 09|X=1|", matches "|lang=" at 0
  // ignoring case, and yields " 09" untrimmed.
  const std::string work = SqueezeBeforeEquals(std::string(Scanned(list)), squeezeAll);
  const size_t pos = ignoreCase ? FindText(work, key) : work.find(key);
  if (pos == std::string::npos) return def;
  const size_t start = pos + key.size();
  const size_t end = work.find(delimiter, start);
  // Without a later delimiter, the value runs to the end of the scanned text.
  std::string value = work.substr(start, end == std::string::npos ? end : end - start);
  return value.empty() ? emptyDefault : value;
}

std::string SUB::Names(const std::string& list, bool trim) {
  return NamesOrValues(list, trim, true);
}

std::string SUB::Values(const std::string& list, bool trim) {
  return NamesOrValues(list, trim, false);
}

std::pair<std::string, std::string> SUB::Split(const std::string& list) {
  return {Names(list, false), Values(list, false)};
}

std::string SUB::Zip(const std::string& names, const std::string& values,
                     bool dropTrailingEmpty) {
  // Dropping trailing empty items first stops an empty tail of either list from adding pairs.
  const std::string n = dropTrailingEmpty ? TrimEmpty(names, true, false) : names;
  const std::string v = dropTrailingEmpty ? TrimEmpty(values, true, false) : values;
  // Pairs run to the longer list and the shorter one supplies "": names "|A|B|" and values "|1|"
  // give "|A=1|B=|".
  const int pairs = std::max(Count(n), Count(v));
  const std::vector<std::string_view> nameItems = Walk(n);
  const std::vector<std::string_view> valueItems = Walk(v);
  std::string out(1, kProvisional);
  for (int i = 0; i < pairs; ++i) {
    out.append(ItemAt(nameItems, i)).append(1, '=').append(ItemAt(valueItems, i));
    out.push_back(kProvisional);
  }
  return Normalize(out);
}

std::string SUB::Delete(const std::string& list, int index) {
  // A negative index names no item, so there is nothing to delete.
  if (index < 0 || index >= Count(list)) return list;
  std::vector<std::string_view> items = Walk(list);
  items.erase(items.begin() + index);
  return Join(list[0], items);
}

std::string SUB::SetItem(const std::string& list, int index, const std::string& text) {
  // A negative index names no slot: the list stays as it is.
  if (index < 0) return list;
  // An empty list is taken as "|", so SetItem("", 1, "x") gives "||x|".
  const std::string source = list.empty() ? std::string("|") : list;
  // An index past the end pads the list with empty items up to it.
  const int count = std::max(Count(source), index + 1);
  const std::vector<std::string_view> items = Walk(source);
  std::string out(1, kProvisional);
  for (int i = 0; i < count; ++i) {
    out.append(i == index ? std::string_view(text) : ItemAt(items, i));
    out.push_back(kProvisional);
  }
  const char delimiter = source[0];
  // Items from Walk cannot hold the delimiter, so only the new text can; then Normalize picks
  // another delimiter for the whole list.
  if (out.find(delimiter) != std::string::npos) return Normalize(out);
  std::replace(out.begin(), out.end(), kProvisional, delimiter);
  return out;
}

std::string SUB::FromArray(const std::vector<std::string>& texts, bool unique) {
  // No texts give "" rather than a list; a single empty text gives "||".
  if (texts.empty()) return "";
  const std::string out = Normalize(JoinProvisional({texts.begin(), texts.end()}));
  return unique ? Distinct(out) : out;
}

std::string SUB::Add(const std::string& list, const std::vector<std::string>& texts,
                     bool unique) {
  if (list.empty()) return FromArray(texts, unique);
  const char delimiter = list[0];
  // The provisional join without its opening NUL, "a\0b\0", which follows on from the list's
  // closing delimiter.
  std::string joined = JoinProvisional({texts.begin(), texts.end()}).substr(1);
  const bool clash = std::any_of(texts.begin(), texts.end(), [delimiter](const std::string& t) {
    return t.find(delimiter) != std::string::npos;
  });
  std::string out;
  if (!clash) {
    std::replace(joined.begin(), joined.end(), kProvisional, delimiter);
    // Example: "|x|" plus {"a", "b"} gives "|x|a|b|".
    out = list + joined;
  } else {
    // A new text holds the list's delimiter, so the whole list turns provisional and Normalize
    // picks a delimiter that neither old nor new items contain.
    out = list;
    std::replace(out.begin(), out.end(), delimiter, kProvisional);
    out = Normalize(out + joined);
  }
  return unique ? Distinct(out) : out;
}

std::string SUB::Reverse(const std::string& list) {
  if (list.empty()) return "";
  std::vector<std::string_view> items = Walk(list);
  std::reverse(items.begin(), items.end());
  return Join(list[0], items);
}

// Two items are repeats when they match ignoring letter case and surrounding blanks. Items are
// compared one by one rather than searched for in the joined result, so that an item holding a
// delimiter can never be mistaken for a run of other items.
std::string SUB::Distinct(const std::string& list, const std::string& repeatAllowed) {
  if (list.empty()) return "";
  std::vector<std::string_view> kept;
  for (std::string_view item : Walk(list)) {
    // Empty items are dropped, not kept once.
    if (item.empty()) continue;
    const std::string key = Trim(item);
    const bool seen = std::any_of(kept.begin(), kept.end(),
                                  [&key](std::string_view k) { return SameText(Trim(k), key); });
    // An item listed in repeatAllowed (case and outer blanks ignored) is kept each time it occurs.
    if (!seen || Contains(repeatAllowed, std::string(item), true, true)) kept.push_back(item);
  }
  return kept.empty() ? std::string() : Join(list[0], kept);
}

// One walk of the list: the items kept are a run of it, written out once.
std::string SUB::TrimEmpty(const std::string& list, bool trailing, bool leading) {
  // With no items, a lone delimiter becomes "" and any other text, such as an unclosed one, comes
  // back unchanged.
  if (Count(list) == 0) return list.size() == 1 ? std::string() : list;
  const std::vector<std::string_view> items = Walk(list);
  size_t first = 0;
  size_t last = items.size();
  if (trailing) {
    while (last > first && items[last - 1].empty()) --last;
  }
  if (leading) {
    while (first < last && items[first].empty()) ++first;
  }
  // Nothing was cut, so the input is returned as it is.
  if (first == 0 && last == items.size()) return list;
  const std::string out = Join(list[0], {items.begin() + first, items.begin() + last});
  // When every item was empty only the delimiter is left, and that is returned as "".
  return out.size() == 1 ? std::string() : out;
}

char SUB::FreeDelimiter(const std::string& text) {
  // The first free candidate wins, so the result depends on the order of kCandidates.
  for (char c : kCandidates) {
    if (text.find(c) == std::string::npos) return c;
  }
  return kProvisional;
}

std::string SUB::Normalize(const std::string& text, bool wrap) {
  if (text.empty()) return "";
  if (wrap) return Normalize(kProvisional + text + kProvisional, false);
  std::string out = text;
  const char old = out[0];
  // Text without a NUL is a finished list: its delimiter first becomes NUL, so the old delimiter
  // can be chosen again.
  if (out.find(kProvisional) == std::string::npos) {
    std::replace(out.begin(), out.end(), old, kProvisional);
  }
  const char delimiter = FreeDelimiter(out);
  if (delimiter == kProvisional) return "";  // no readable list can be written
  const char current = out[0];
  // Every occurrence of the first character becomes the chosen delimiter: "\0a|b\0" becomes
  // "*a|b*".
  std::replace(out.begin(), out.end(), current, delimiter);
  // A lone delimiter is not a list, so it gives "".
  return out.size() == 1 ? std::string() : out;
}

std::string SUB::ChangeDelimiter(const std::string& list, char newDelimiter) {
  std::string out = list;
  // Every occurrence of the first character is swapped, so an item that already holds newDelimiter
  // is read as split afterwards.
  if (!out.empty()) std::replace(out.begin(), out.end(), list[0], newDelimiter);
  return out;
}

// Arbitrary bytes as a delimited list: every operation stays inside the text, and the items a
// list gives can be put into a new list and read back unchanged.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "util/sub.h"

namespace {
// The items as a plain reading gives them: the text between delimiters, up to a NUL; text
// after the last delimiter is no item. Only a closed list has items.
std::vector<std::string> PlainItems(const std::string& list) {
  std::vector<std::string> items;
  if (list.size() < 2 || list.back() != list.front()) return items;
  const std::string text = list.substr(0, list.find('\0'));
  size_t start = 1;
  for (size_t pos = text.find(list[0], start); pos != std::string::npos;
       pos = text.find(list[0], start)) {
    items.push_back(text.substr(start, pos - start));
    start = pos + 1;
  }
  return items;
}

// Item walks from the start of the list on every call, so a long list is read through it at
// its start and at its last two items only (each of those walks the whole list); the plain
// reading covers every item.
bool Sampled(int i, int count) { return count <= 32 || i < 16 || i >= count - 2; }

// Every list an operation gives is read back; the round trip through FromArray is tried on the
// input list only, since the other lists are just more inputs for the same builder.
void ReadBack(const std::string& list, bool roundTrip = false) {
  const int count = SUB::Count(list);
  Check(count >= 0 && size_t(count) <= list.size());
  const std::vector<std::string> items = PlainItems(list);
  Check(items.size() == size_t(count));
  for (int i = 0; i < count; ++i)
    if (Sampled(i, count)) Check(SUB::Item(list, i) == items[size_t(i)]);
  if (count > 0) Check(SUB::Item(list, -1) == items.back());
  // A well-formed list (closed by its delimiter, no NUL) has no item beyond the counted ones.
  const bool closed = list.size() >= 2 && list.back() == list.front();
  if (closed && list.find('\0') == std::string::npos) Check(SUB::Item(list, count, "?") == "?");
  if (items.empty() || !roundTrip) return;
  // Built lists pick a delimiter of their own; "" means no candidate was free.
  const std::string built = SUB::FromArray(items);
  if (built.empty()) return;
  Check(SUB::Count(built) == count);
  Check(PlainItems(built) == items);
  for (int i = 0; i < count; ++i)
    if (Sampled(i, count)) Check(SUB::Item(built, i) == items[size_t(i)]);
  Check(SUB::Reverse(SUB::Reverse(built)) == built);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const int index = int(data[0] % 8) - 1;
  const bool flag = data[1] & 1;
  std::string list(reinterpret_cast<const char*>(data) + 2, size - 2);
  // A second text after the first NUL-free stretch, as a name or an item to look up.
  const size_t cut = list.find('\n');
  const std::string text = cut == std::string::npos ? "a" : list.substr(cut + 1);
  if (cut != std::string::npos) list.resize(cut);

  ReadBack(list, true);
  SUB::ItemInt64(list, index, 0);
  SUB::IndexOf(list, text, -1, flag);
  SUB::Contains(list, text, flag, !flag);
  SUB::Value(list, text, "d", "e", flag, !flag);
  ReadBack(SUB::Names(list, flag));
  ReadBack(SUB::Values(list, flag));
  const auto split = SUB::Split(list);
  SUB::Zip(split.first, split.second, flag);
  ReadBack(SUB::Delete(list, index));
  ReadBack(SUB::SetItem(list, index, text));
  ReadBack(SUB::Add(list, {text, ""}, flag));
  ReadBack(SUB::Distinct(list, text));
  ReadBack(SUB::TrimEmpty(list, flag, !flag));
  ReadBack(SUB::Normalize(list, flag));
  if (char free = SUB::FreeDelimiter(list)) ReadBack(SUB::ChangeDelimiter(list, free));
  return 0;
}

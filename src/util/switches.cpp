// Command tail and switch lookup.
#include "util/switches.h"

#include "util/sub.h"
#include "util/text.h"

namespace {

// Switch items are separated by this control character, so blanks and '=' inside values stay
// within their item.
constexpr char SwitchDelimiter = '\x01';

// Deletes everything from the start through the match; a lone character left over (a closing
// quote of an argument-less start, say) counts as nothing.
std::string AfterMatch(const std::string& line, size_t end) {
  std::string rest = line.substr(end);
  // Example: matching setup.exe inside "C:\setup.exe" leaves only the closing quote, which gives
  // "".
  return Trim(rest).size() == 1 ? std::string() : rest;
}

std::string BuildSwitchList(const std::string& tail, char switchChar) {
  // Example: /a=1 /dir="C:\x y" becomes \x01\x01a=1\x01dir=C:\x y\x01: each blank followed by the
  // switch character starts an item, the quotes are gone, and the first item is empty.
  std::string list = ReplaceAll(" " + tail, "\"", "");
  list = ReplaceAll(list, std::string(" ") + switchChar, std::string(1, SwitchDelimiter));
  return SwitchDelimiter + list + SwitchDelimiter;
}

}  // namespace

std::string CommandTail(const std::string& commandLine, const std::string& exeName,
                        const std::string& exePath) {
  std::string tail = commandLine;
  // The name followed by a quote is tried first, for a quoted path; then the bare name; then the
  // full path, which is cut out in place, so any text before it stays.
  size_t pos = exeName.empty() ? std::string::npos : FindText(commandLine, exeName + "\"");
  if (pos != std::string::npos) {
    tail = AfterMatch(commandLine, pos + exeName.size() + 1);
  } else if (!exeName.empty() && (pos = FindText(commandLine, exeName)) != std::string::npos) {
    tail = AfterMatch(commandLine, pos + exeName.size());
  } else if (!exePath.empty() && (pos = FindText(commandLine, exePath)) != std::string::npos) {
    tail.erase(pos, exePath.size());
  }
  return Trim(tail);
}

std::string SwitchValue(const std::string& tail, const std::string& name,
                        const std::string& def) {
  std::string key = Trim(name);
  // A leading '-' makes '-' the switch character, otherwise '/' is; every occurrence of that
  // character is removed from the name.
  char switchChar = !key.empty() && key[0] == '-' ? '-' : '/';
  key = ReplaceAll(key, std::string(1, switchChar), "");
  if (key.empty()) return def;
  if (key.back() != '=') key += '=';
  // The value runs up to the next switch; SUB::Value squeezes blanks before '=' and ignores case.
  std::string value = Trim(SUB::Value(BuildSwitchList(tail, switchChar), key, "", "", true, true));
  return value.empty() ? def : value;
}

int64_t SwitchInt(const std::string& tail, const std::string& name, int64_t def) {
  return StrToInt64Def(SwitchValue(tail, name, ""), def);
}

bool HasSwitch(const std::string& tail, const std::string& name) {
  // The blank added to both sides means "/hide" matches "/hide /x" and a tail ending in "/hide",
  // but not "/hidex".
  return FindText(tail + " ", Trim(name) + " ") != std::string::npos;
}

std::string RemoveSwitch(const std::string& text, const std::string& name) {
  if (name.empty()) return text;
  size_t pos = text.find(name);
  if (pos == std::string::npos) return text;
  // The scan starts one past pos so the switch's own '/' does not stop it: removing "/x" from "a
  // /x=1 /y" gives "a /y".
  size_t end = pos + 1;
  while (end < text.size() && text[end] != '/') ++end;
  return text.substr(0, pos) + text.substr(end);
}

std::string SpanRelaunchParameters(const std::string& tail, const std::string& exePath,
                                   uintptr_t hold) {
  std::string params = tail + " /SpanCdLvl=2 /SpanHold=" + std::to_string(hold) +
                       " /SpanDiskFName1=\"" + exePath + ".001\"" +
                       " /OriginExe=\"" + exePath + "\"";
  // Trim drops the leading blank when tail is empty.
  return Trim(params);
}

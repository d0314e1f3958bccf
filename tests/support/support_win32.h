#pragma once
// Small helpers shared by the test support programs (fake engine, dialog robot, debug viewer):
// command-line splitting, "--name=value" options, files written whole or appended in one call,
// and the escaping of record values so that every value fits on one line.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "util/unique_any_win32.h"

namespace support {

// Splits a command line the way the C runtime does: blanks separate, double quotes group,
// 2n backslashes before a quote give n backslashes, 2n+1 give n and a literal quote.
inline std::vector<std::string> SplitCommandLine(const std::string& line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    if (i >= line.size()) break;
    std::string token;
    bool quoted = false;
    while (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) {
      size_t slashes = 0;
      while (i < line.size() && line[i] == '\\') ++slashes, ++i;
      if (i < line.size() && line[i] == '"') {
        token.append(slashes / 2, '\\');
        if (slashes % 2) token += '"';
        else quoted = !quoted;
        ++i;
      } else {
        token.append(slashes, '\\');
        if (i < line.size() && (quoted || (line[i] != ' ' && line[i] != '\t'))) token += line[i++];
      }
    }
    tokens.push_back(token);
  }
  return tokens;
}

// Options of the form "--name" or "--name=value"; other tokens (the stub's "/" switches) are
// kept for whoever wants them.
class Args {
public:
  Args() : tokens_(SplitCommandLine(GetCommandLineA())) {
    if (!tokens_.empty()) tokens_.erase(tokens_.begin());  // the program itself
  }
  const std::vector<std::string>& Tokens() const { return tokens_; }

  bool Has(const std::string& name) const {
    for (const auto& t : tokens_)
      if (t == name || t.rfind(name + "=", 0) == 0) return true;
    return false;
  }
  std::vector<std::string> Values(const std::string& name) const {
    std::vector<std::string> values;
    for (const auto& t : tokens_)
      if (t.rfind(name + "=", 0) == 0) values.push_back(t.substr(name.size() + 1));
    return values;
  }
  // The last value given wins, so a caller can override an earlier default.
  std::string Value(const std::string& name, const std::string& fallback = "") const {
    auto values = Values(name);
    return values.empty() ? fallback : values.back();
  }
  long long Int(const std::string& name, long long fallback) const {
    std::string v = Value(name);
    if (v.empty()) return fallback;
    char* end = nullptr;
    long long n = std::strtoll(v.c_str(), &end, 0);
    return (end && *end == 0) ? n : fallback;
  }

private:
  std::vector<std::string> tokens_;
};

inline bool WriteBytes(const std::string& path, const std::string& data, bool append) {
  UniqueFileHandle file(CreateFileA(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    append ? OPEN_ALWAYS : CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file) return false;
  DWORD written = 0;
  return WriteFile(file.get(), data.data(), (DWORD)data.size(), &written, nullptr) &&
         written == data.size();
}

inline bool AppendToFile(const std::string& path, const std::string& data) {
  return WriteBytes(path, data, true);
}

inline bool FileExists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// One value per record line: backslash, CR, LF, tab and other control bytes are escaped.
inline std::string Escape(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '\\') out += "\\\\";
    else if (c == '\r') out += "\\r";
    else if (c == '\n') out += "\\n";
    else if (c == '\t') out += "\\t";
    else if (c < 0x20) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    } else out += (char)c;
  }
  return out;
}

// The reverse for texts given on a command line ("\n", "\r", "\t", "\\", "\xHH").
inline std::string Unescape(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 >= text.size()) {
      out += text[i];
      continue;
    }
    char c = text[++i];
    if (c == 'n') out += '\n';
    else if (c == 'r') out += '\r';
    else if (c == 't') out += '\t';
    else if (c == 'x' && i + 2 < text.size()) {
      out += (char)std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16);
      i += 2;
    } else out += c;
  }
  return out;
}

// Upper case of one ANSI character by the system's rules (CharUpper takes a character in
// the low word of its pointer argument).
inline char Upper(char c) {
  return (char)(unsigned char)(ULONG_PTR)CharUpperA((LPSTR)(ULONG_PTR)(unsigned char)c);
}

inline std::string RectText(const RECT& r) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%ld,%ld,%ld,%ld", r.left, r.top, r.right, r.bottom);
  return buf;
}

inline std::string Hex(unsigned long long v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "0x%llx", v);
  return buf;
}

inline std::string ModulePath() {
  std::vector<char> buf(32768);
  DWORD n = GetModuleFileNameA(nullptr, buf.data(), (DWORD)buf.size());
  return std::string(buf.data(), n < buf.size() ? n : 0);
}

// Sleeps while still dispatching messages, so that windows of this thread stay alive.
inline void PumpFor(DWORD ms) {
  DWORD start = GetTickCount();
  for (;;) {
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    if (GetTickCount() - start >= ms) return;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  }
}

}  // namespace support

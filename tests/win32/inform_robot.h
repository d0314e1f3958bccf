#pragma once
// Helpers for tests that show the inform window: a robot that acts on it from inside its own
// message loop (a thread timer of the test thread), and a recorder that the prefix's http and
// https handlers point at while a test runs, so that an opened link never reaches a browser.
#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "ui/inform_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "window_robot.h"

namespace inform_test {

inline HWND FindInform() { return window_robot::ThreadWindowOfClass(InformClassName); }

// Acts once on the first inform window that appears while it lives; once it has, an inform
// window still open 10 s after the robot started is destroyed so that a failing test still ends.
struct InformRobot : window_robot::WindowRobot {
  explicit InformRobot(Action action) : WindowRobot(InformClassName, std::move(action), 10000) {}
};

inline std::string ReadDefaultValue(HKEY key, bool& present) {
  char buf[2048] = {};
  DWORD size = sizeof buf - 1;
  DWORD type = 0;
  present = RegQueryValueExA(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) ==
            ERROR_SUCCESS;
  return present ? std::string(buf) : std::string();
}

inline void WriteDefaultValue(HKEY key, const std::string& value) {
  RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
}

// Points the http and https handlers at a command for its lifetime, then puts back what was
// there before.
class LinkHandlers {
public:
  explicit LinkHandlers(const std::string& command) {
    for (Saved& s : saved_) {
      HKEY key = nullptr;
      if (RegCreateKeyExA(HKEY_CLASSES_ROOT, s.Path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                          nullptr) != ERROR_SUCCESS)
        continue;
      s.Old = ReadDefaultValue(key, s.Present);
      WriteDefaultValue(key, command);
      RegCloseKey(key);
    }
  }
  ~LinkHandlers() {
    for (const Saved& s : saved_) {
      HKEY key = nullptr;
      if (RegOpenKeyExA(HKEY_CLASSES_ROOT, s.Path, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        continue;
      if (s.Present) {
        WriteDefaultValue(key, s.Old);
      } else {
        RegDeleteValueA(key, nullptr);
      }
      RegCloseKey(key);
    }
  }
  LinkHandlers(const LinkHandlers&) = delete;
  LinkHandlers& operator=(const LinkHandlers&) = delete;

private:
  struct Saved {
    const char* Path;
    std::string Old;
    bool Present = false;
  };
  Saved saved_[2] = {{"http\\shell\\open\\command", "", false},
                     {"https\\shell\\open\\command", "", false}};
};

// The fake engine as the browser: every opened link becomes a run in the record file.
class LinkRecorder {
public:
  LinkRecorder()
      : record_(TempDir(true) + "ondrix_inform_links.txt"),
        handlers_("\"" + ExeDir(true) + "fake_engine.exe\" \"--record=" + record_ +
                  "\" --append-record \"%1\"") {
    DeleteFileA(record_.c_str());
  }
  ~LinkRecorder() { DeleteFileA(record_.c_str()); }
  LinkRecorder(const LinkRecorder&) = delete;
  LinkRecorder& operator=(const LinkRecorder&) = delete;

  const std::string& File() const { return record_; }

  // The link argument of each finished run, once `runs` of them are there (or after 10 s).
  std::vector<std::string> Links(size_t runs) const {
    std::vector<std::string> links;
    for (DWORD start = GetTickCount(); GetTickCount() - start < 10000; Sleep(20)) {
      links = Parse();
      if (links.size() >= runs) break;
    }
    return links;
  }

private:
  std::vector<std::string> Parse() const {
    const std::string text = ReadFilePart(record_, 1 << 20, false, 0);
    std::vector<std::string> links;
    std::string arg;
    size_t pos = 0;
    while (pos < text.size()) {
      size_t end = text.find('\n', pos);
      if (end == std::string::npos) break;  // a run still being written
      const std::string line = text.substr(pos, end - pos);
      pos = end + 1;
      if (line.rfind("arg=", 0) == 0) arg = line.substr(4);
      if (line == "end=1") links.push_back(std::exchange(arg, ""));
    }
    return links;
  }
  std::string record_;
  LinkHandlers handlers_;
};

}  // namespace inform_test

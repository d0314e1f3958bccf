// The keys of the agent's settings file and information file, and their readers.
#include "agent/agent_files.h"

#include "ui/markup.h"
#include "util/text.h"

namespace {

struct TextDefault {
  const char* key;
  const char* text;
};

// The agent's own wording; every other text comes from the installation.
constexpr TextDefault AutoUpdateDefaults[] = {
    {"s3", "File Download Aborted!"},     {"s4", "File not Found!"},
    {"s5", "Unable to Download File!"},   {"s31", "Downloading INFO File..."},
    {"s32", "Downloading UPDATE File..."}, {"s33", "Downloading INFORM File..."},
    {"s34", "New Version"},               {"s35", "Download"},
};

}  // namespace

const char* AgentTextDefault(const std::string& key) {
  for (const TextDefault& d : AutoUpdateDefaults)
    if (key == d.key) return d.text;
  return "";
}

int64_t TOriginalSettings::Int(const char* section, const char* key, int64_t def) const {
  return StrToInt64Def(file_.Read(section, key, IntToStr(def)), def);
}

std::string TOriginalSettings::BtnText() const {
  return Text("MsgBox", "BtnText", DefaultButtonTexts);
}

std::string TOriginalSettings::AutoUpdateText(const std::string& key) const {
  return file_.Read("AutoUpdate", key.c_str(), AgentTextDefault(key));
}

int64_t TInfoSettings::Int(const char* section, const char* key, int64_t def) const {
  return StrToInt64Def(file_.Read(section, key, IntToStr(def)), def);
}

// The logon task's name, definition and the refusal of an agent that others could replace.
#include "agent/logon_task.h"

#include <cstdint>

namespace {

constexpr size_t MaxReadableName = 64;

bool IsNameByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '_' || c == '.';
}

// FNV-1a over 64 bits: the suffix only has to tell identities apart, not keep them secret.
uint64_t IdentityHash(const std::string& identity) {
  uint64_t hash = 14695981039346656037ull;
  for (unsigned char c : identity) hash = (hash ^ c) * 1099511628211ull;
  return hash;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// "X:\" followed by parts that are neither empty, "." nor "..", and no byte that a quoted
// command line or a file name cannot hold.
bool IsCanonicalLocalPath(const std::string& path, const TLeadBytes& lead) {
  if (path.size() < 4 || !IsDriveLetter(path[0]) || path[1] != ':' || path[2] != '\\')
    return false;
  size_t partStart = 3;
  for (size_t i = 3; i <= path.size(); ++i) {
    unsigned char c = i < path.size() ? static_cast<unsigned char>(path[i]) : 0;
    if (i < path.size() && IsTrailByteAt(path, i, lead)) continue;
    if (c == '"' || c == '/' || (c != 0 && c < 0x20)) return false;
    if (c != 0 && c != '\\') continue;
    std::string part = path.substr(partStart, i - partStart);
    if (part.empty() || part == "." || part == "..") return false;
    partStart = i + 1;
  }
  return true;
}

const char* const TaskXmlHead =
    "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\r\n"
    "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">\r\n"
    "  <RegistrationInfo>\r\n"
    "    <Description>Starts the Ondrix auto-update agent when an administrator logs on."
    "</Description>\r\n"
    "  </RegistrationInfo>\r\n"
    "  <Triggers>\r\n"
    "    <LogonTrigger>\r\n"
    "      <Enabled>true</Enabled>\r\n"
    "    </LogonTrigger>\r\n"
    "  </Triggers>\r\n"
    "  <Principals>\r\n"
    "    <Principal id=\"Author\">\r\n"
    "      <GroupId>";

// Battery settings: by default a task neither starts on battery nor keeps running when the
// power goes, so a laptop would never get its updates. Priority 5 is the normal class: the
// default (7) is below normal, and the agent's copy and the setup engine it starts would
// inherit it.
const char* const TaskXmlMiddle =
    "</GroupId>\r\n"
    "      <RunLevel>HighestAvailable</RunLevel>\r\n"
    "    </Principal>\r\n"
    "  </Principals>\r\n"
    "  <Settings>\r\n"
    "    <MultipleInstancesPolicy>IgnoreNew</MultipleInstancesPolicy>\r\n"
    "    <DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>\r\n"
    "    <StopIfGoingOnBatteries>false</StopIfGoingOnBatteries>\r\n"
    "    <AllowStartOnDemand>true</AllowStartOnDemand>\r\n"
    "    <Enabled>true</Enabled>\r\n"
    "    <Priority>5</Priority>\r\n"
    "  </Settings>\r\n"
    "  <Actions Context=\"Author\">\r\n"
    "    <Exec>\r\n"
    "      <Command>";

const char* const TaskXmlTail =
    "</Command>\r\n"
    "    </Exec>\r\n"
    "  </Actions>\r\n"
    "</Task>\r\n";

}  // namespace

std::string LogonTaskName(const std::string& identity) {
  if (identity.empty()) return "";
  std::string readable;
  for (size_t i = 0; i < identity.size() && readable.size() < MaxReadableName; ++i) {
    unsigned char c = static_cast<unsigned char>(identity[i]);
    readable += IsNameByte(c) ? char(c) : '_';
  }
  return "Ondrix AutoUpdate " + readable + " " + HexText(IdentityHash(identity), 16);
}

std::string XmlEscaped(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += (c < 0x20 && c != '\t') || c == 0x7F ? ' ' : ch;
    }
  }
  return out;
}

std::string LogonTaskXml(const std::string& agentPath) {
  return TaskXmlHead + std::string(AdministratorsSid) + TaskXmlMiddle +
         XmlEscaped("\"" + agentPath + "\"") + TaskXmlTail;
}

std::vector<std::string> FoldersAbove(const std::string& path, const TLeadBytes& lead) {
  std::vector<std::string> folders;
  if (!IsCanonicalLocalPath(path, lead)) return folders;
  for (std::string dir = ExtractFileDir(path, lead); dir.size() > 3;
       dir = ExtractFileDir(dir, lead))
    folders.push_back(dir);
  return folders;
}

std::string LogonTaskRefusal(const std::string& path, const TLeadBytes& lead,
                             const TImageSafety& safety) {
  if (!IsCanonicalLocalPath(path, lead)) return "not a full local path: " + path;
  for (const std::string& folder : FoldersAbove(path, lead))
    if (!safety.IsSafeFolder(folder)) return "other users may change the folder " + folder;
  if (!safety.IsSafeFile(path)) return "other users may change the file " + path;
  return "";
}

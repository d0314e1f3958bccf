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
    // Empty, "." or "..": only dots up to two.
    size_t length = i - partStart;
    if (length <= 2 && path.find_first_not_of('.', partStart) >= i) return false;
    partStart = i + 1;
  }
  return true;
}

// Only what differs from the scheduler's defaults, besides trigger, principal and action. By
// default a task neither starts on battery nor keeps running when the power goes, so a laptop
// would never get its updates; and its priority (7) is below normal, which the agent's copy and
// the setup engine it starts would inherit (5 is the normal class).
const char* const TaskXmlHead =
    "<Task version=\"1.2\" xmlns=\"http://schemas.microsoft.com/windows/2004/02/mit/task\">"
    "<Triggers><LogonTrigger><Enabled>true</Enabled></LogonTrigger></Triggers>"
    "<Principals><Principal id=\"Author\"><GroupId>S-1-5-32-544</GroupId>"
    "<RunLevel>HighestAvailable</RunLevel></Principal></Principals>"
    "<Settings><DisallowStartIfOnBatteries>false</DisallowStartIfOnBatteries>"
    "<StopIfGoingOnBatteries>false</StopIfGoingOnBatteries><Priority>5</Priority></Settings>"
    "<Actions Context=\"Author\"><Exec><Command>";
const char* const TaskXmlTail = "</Command></Exec></Actions></Task>";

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
  // The Administrators group by its identifier (AdministratorsSid), which needs no lookup.
  return TaskXmlHead + XmlEscaped("\"" + agentPath + "\"") + TaskXmlTail;
}

std::string LogonTaskRefusal(const std::string& path, const TLeadBytes& lead,
                             const TImageSafety& safety) {
  if (!IsCanonicalLocalPath(path, lead)) return "not a full local path: " + path;
  // The folder and every folder above it, nearest first; the drive root nobody can rename.
  for (std::string dir = ExtractFileDir(path, lead); dir.size() > 3;
       dir = ExtractFileDir(dir, lead))
    if (!safety.IsSafeFolder(dir)) return "other users may change the folder " + dir;
  if (!safety.IsSafeFile(path)) return "other users may change the file " + path;
  return "";
}

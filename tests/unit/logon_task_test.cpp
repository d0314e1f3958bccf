// The logon task's name, its definition and the refusal of an agent others could replace.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "agent/logon_task.h"

namespace {

const TLeadBytes NoLeadBytes{};

// The text between the first <tag> and </tag>; empty when either is missing.
std::string Element(const std::string& xml, const std::string& tag) {
  size_t open = xml.find("<" + tag + ">");
  size_t close = xml.find("</" + tag + ">");
  if (open == std::string::npos || close == std::string::npos) return "";
  open += tag.size() + 2;
  return close > open ? xml.substr(open, close - open) : "";
}

size_t Occurrences(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// What an XML reader gives back for escaped text.
std::string Unescaped(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  std::string out;
  for (size_t i = 0; i < text.size();) {
    bool matched = false;
    for (const auto& [entity, plain] : entities) {
      if (text.compare(i, std::string(entity).size(), entity) == 0) {
        out += plain;
        i += std::string(entity).size();
        matched = true;
        break;
      }
    }
    if (!matched) out += text[i++];
  }
  return out;
}

TEST(LogonTask, DefinitionRunsTheQuotedAgentForAdministratorsAtTheHighestLevel) {
  const char* paths[] = {
      "C:\\Program Files\\Acme\\AcmeAgent.exe",
      "C:\\Program Files (x86)\\Smith & Sons\\agent.exe",
      "D:\\a<b>\\c.exe",
      "C:\\Tom's \"Tools\"\\agent.exe",
      "C:\\Programme\\Caf\xe9 M\xfcller\\Agent \xc6.exe",
      "C:\\a&amp;b\\agent.exe",  // an entity's text in a name stays that text
  };
  for (const char* path : paths) {
    std::string xml = LogonTaskXml(path);
    std::string command = Element(xml, "Command");
    EXPECT_EQ(Unescaped(command), "\"" + std::string(path) + "\"") << path;
    for (char c : std::string("<>\"'")) EXPECT_EQ(command.find(c), std::string::npos) << path;
    // Every '&' in the command starts an entity.
    EXPECT_EQ(Occurrences(command, "&"), Occurrences(command, "&amp;") +
                                             Occurrences(command, "&lt;") +
                                             Occurrences(command, "&gt;") +
                                             Occurrences(command, "&quot;") +
                                             Occurrences(command, "&apos;"))
        << path;
    EXPECT_EQ(Occurrences(xml, "<LogonTrigger>"), 1u);
    EXPECT_EQ(Element(xml, "Enabled"), "true");
    EXPECT_EQ(Occurrences(xml, "<Exec>"), 1u);
    EXPECT_EQ(Element(xml, "GroupId"), "S-1-5-32-544");
    EXPECT_EQ(Element(xml, "RunLevel"), "HighestAvailable");
    for (const char* absent : {"<Arguments>", "<UserId>", "<RequiredPrivileges>", "<LogonType>",
                               "<WorkingDirectory>"})
      EXPECT_EQ(xml.find(absent), std::string::npos) << absent;
    // The whole document is well formed as far as nesting goes: every open tag closes.
    for (const char* tag : {"Task", "Triggers", "Principals", "Principal", "Settings", "Actions"})
      EXPECT_EQ(Occurrences(xml, "</" + std::string(tag) + ">"), 1u) << tag;
  }
}

TEST(LogonTask, EscapingKeepsOtherBytesAndBlanksControlCharacters) {
  EXPECT_EQ(XmlEscaped("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e&apos;f");
  EXPECT_EQ(XmlEscaped("tab\there\x01\r\n\x7f"), "tab\there    ");
  EXPECT_EQ(XmlEscaped("\xe9\xfc\x81"), "\xe9\xfc\x81");
}

TEST(LogonTask, NameTellsIdentitiesApartAndIsAFileName) {
  const std::string acme = LogonTaskName("ACME-PRODUCT");
  // Registration and removal in later versions must find the same task: the name is fixed.
  EXPECT_EQ(acme, "Ondrix AutoUpdate ACME-PRODUCT 1cabbf9659e84b5d");
  EXPECT_EQ(LogonTaskName("ACME-PRODUCT"), acme);
  EXPECT_EQ(LogonTaskName(""), "");

  const std::vector<std::string> identities = {
      "ACME-PRODUCT", "acme-product", "A/B", "A_B", "A\\B", "A:B*?\"<>|", "Caf\xe9",
      "Caf\xc9", std::string(100, 'x'), std::string(100, 'x') + "y", "a b", "a.b"};
  std::set<std::string> caseFolded;
  for (const std::string& identity : identities) {
    std::string name = LogonTaskName(identity);
    ASSERT_EQ(name.rfind("Ondrix AutoUpdate ", 0), 0u) << identity;
    EXPECT_LE(name.size(), 18u + 64u + 1u + 16u) << identity;
    for (char c : name.substr(18))
      EXPECT_TRUE(isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == '.' ||
                  c == ' ')
          << identity << ": " << name;
    std::string folded;
    for (char c : name) folded += char(tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(caseFolded.insert(folded).second) << identity << " shares " << name;
  }
}

// What the fake system says others may change.
std::set<std::string> unsafe;
const TImageSafety FakeSafety{[](const std::string& folder) { return !unsafe.count(folder); },
                              [](const std::string& file) { return !unsafe.count(file); }};

TEST(LogonTask, RefusesWhatALowerRightsProgramCouldReplace) {
  struct Case {
    const char* path;
    std::set<std::string> unsafe;
    std::string reason;
  } cases[] = {
      {"C:\\Program Files\\Acme\\agent.exe", {}, ""},
      {"c:\\agent.exe", {}, ""},
      {"D:\\a b\\c&d\\e.exe", {}, ""},
      {"C:\\Program Files\\Acme\\agent.exe", {"C:\\Program Files\\Acme"},
       "other users may change the folder C:\\Program Files\\Acme"},
      // A safe folder below one that others may change could be renamed away and replaced.
      {"C:\\Users\\Bob\\Acme\\agent.exe", {"C:\\Users\\Bob"},
       "other users may change the folder C:\\Users\\Bob"},
      {"D:\\a b\\c&d\\e.exe", {"D:\\a b"}, "other users may change the folder D:\\a b"},
      {"C:\\Program Files\\Acme\\agent.exe", {"C:\\Program Files\\Acme\\agent.exe"},
       "other users may change the file C:\\Program Files\\Acme\\agent.exe"},
      // The drive root is never asked: nobody can rename it.
      {"C:\\agent.exe", {"C:\\", "C:"}, ""},
      {"agent.exe", {}, "not a full local path: agent.exe"},
      {"\\\\server\\share\\agent.exe", {}, "not a full local path: \\\\server\\share\\agent.exe"},
      {"\\\\?\\C:\\Acme\\agent.exe", {}, "not a full local path: \\\\?\\C:\\Acme\\agent.exe"},
      {"C:\\Acme\\..\\Temp\\agent.exe", {}, "not a full local path: C:\\Acme\\..\\Temp\\agent.exe"},
      {"C:\\Acme\\.\\agent.exe", {}, "not a full local path: C:\\Acme\\.\\agent.exe"},
      {"C:\\Acme\\\\agent.exe", {}, "not a full local path: C:\\Acme\\\\agent.exe"},
      {"C:/Acme/agent.exe", {}, "not a full local path: C:/Acme/agent.exe"},
      {"C:agent.exe", {}, "not a full local path: C:agent.exe"},
      {"C:\\Acme\\a\"b.exe", {}, "not a full local path: C:\\Acme\\a\"b.exe"},
      {"C:\\Acme\\a\tb.exe", {}, "not a full local path: C:\\Acme\\a\tb.exe"},
      {"C:\\Acme\\", {}, "not a full local path: C:\\Acme\\"},
  };
  for (const Case& c : cases) {
    unsafe = c.unsafe;
    EXPECT_EQ(LogonTaskRefusal(c.path, NoLeadBytes, FakeSafety), c.reason) << c.path;
  }
}

// A double-byte character whose second byte is '\' neither splits a folder name nor makes an
// empty part.
TEST(LogonTask, FoldersOfADoubleByteNameAreAskedWhole) {
  const TLeadBytes sjis = LeadBytesForCodePage(932);
  const std::string path = "C:\\\x95\\\\agent.exe";
  unsafe = {};
  EXPECT_EQ(LogonTaskRefusal(path, sjis, FakeSafety), "");
  unsafe = {"C:\\\x95\\"};
  EXPECT_EQ(LogonTaskRefusal(path, sjis, FakeSafety),
            "other users may change the folder C:\\\x95\\");
  // Read without its lead byte, the same path holds an empty part.
  EXPECT_EQ(LogonTaskRefusal(path, NoLeadBytes, FakeSafety), "not a full local path: " + path);
}

}  // namespace

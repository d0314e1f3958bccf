/*
 * Helpers shared by the agent commands: reading small input files and a setup's package token,
 * writing an output through a temporary name, building INI text and keys, and checking option
 * values before they go into files the agent reads. Each check returns false with a one-line error
 * naming the option or file, so a command can pass that error straight on. IniValueText is the
 * last gate for a value: one line, valid UTF-8, encodable in the target code page, within
 * IniValueLimit bytes, and without blanks or quotes that the agent's reading would drop.
 */
#include "publishing/agent_file_io.h"

#include <cstdio>
#include <filesystem>
#include <limits>
#include <random>

#include "building/build_command.h"
#include "common/charset_text.h"
#include "common/output_files.h"
#include "common/utf8_path.h"
#include "package/byte_source.h"
#include "util/file_name_rule.h"
#include "util/ini_text.h"
#include "util/text.h"

// A path that is not a regular file, or a file above the limit, is refused before any buffer is
// sized. With limit 4096 and a 5000-byte file the error ends in "larger than expected (4096 bytes
// at most)". An empty file reads nothing and succeeds.
bool ReadSmallFile(const std::string& path, const std::string& what, uint64_t limit,
                   std::string& bytes, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(PathOf(path), ec)) {
    error = what + " " + path + ": not found";
    return false;
  }
  uint64_t size = std::filesystem::file_size(PathOf(path), ec);
  if (ec || size > limit) {
    error = what + " " + path + (ec ? ": cannot read the file" : ": larger than expected (" +
                                                                   std::to_string(limit) +
                                                                   " bytes at most)");
    return false;
  }
  std::FILE* f = OpenFile(path, "rb");
  // The buffer has the size found above; a file that shrank since then gives a short read and
  // fails.
  bytes.assign(size_t(size), '\0');
  bool ok = f && std::fread(bytes.data(), 1, bytes.size(), f) == bytes.size();
  if (f) std::fclose(f);
  if (!ok) error = what + " " + path + ": cannot read the file";
  return ok;
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
  // An unpredictable temporary name, made new: nothing planted under it is written through.
  char suffix[24];
  // A random 32-bit value as eight hex digits: 42 gives ".0000002a.part" after the path.
  std::snprintf(suffix, sizeof suffix, ".%08x.part", unsigned(std::random_device()()));
  std::string temp = path + suffix;
  std::FILE* f = CreateNewOutputFile(temp);
  const bool made = f != nullptr;
  bool ok = made && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // A failing fclose can mean buffered bytes never reached the file, so it counts as a failed
  // write.
  if (made && std::fclose(f) != 0) ok = false;
  std::error_code ec;
  // The target name is replaced only after the whole text is written and closed, so it never holds
  // a partial file.
  if (ok) std::filesystem::rename(PathOf(temp), PathOf(path), ec);
  if (!ok || ec) {
    if (made) std::filesystem::remove(PathOf(temp), ec);  // only what this call made
    error = path + ": cannot write the file";
    return false;
  }
  return true;
}

// Lines end in CRLF and an empty line separates sections: A with x=1, then an empty B, gives
// "[A]\r\nx=1\r\n\r\n[B]\r\n".
std::string IniFileText(const std::vector<IniSection>& sections) {
  std::string text;
  for (const IniSection& s : sections) {
    if (!text.empty()) text += "\r\n";
    text += "[" + s.Name + "]\r\n";
    for (const auto& [key, value] : s.Keys) text += key + "=" + value + "\r\n";
  }
  return text;
}

// Section names must match exactly, while keys match without regard to case. A key that exists
// keeps its place and spelling and gets the new value. A new key goes to the end of its section,
// and a missing section is added last holding only this key.
void SetIniKey(std::vector<IniSection>& sections, const std::string& section,
               const std::string& key, const std::string& value) {
  for (IniSection& s : sections) {
    if (s.Name != section) continue;
    for (auto& entry : s.Keys)
      if (SameText(entry.first, key)) {
        entry.second = value;
        return;
      }
    s.Keys.emplace_back(key, value);
    return;
  }
  sections.push_back({section, {{key, value}}});
}

bool PackageIdentityOf(const std::string& path, std::string& identity, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(PathOf(path), ec)) {
    error = path + ": not found";
    return false;
  }
  FileSource file(OpenFile(path, "rb"));
  TGFileInfo setup(file);
  // A setup counts only when it holds a package and a non-empty token; the identity is then read
  // with PackageToken(true).
  if (!setup.HasPackage() || setup.PackageToken(false).empty()) {
    error = path + ": not a setup built by ondrix-pack (no package token)";
    return false;
  }
  identity = setup.PackageToken(true);
  return true;
}

// Exactly one of --identity and --agent-setup must be given; both or neither is refused.
// --identity fills only Identity. A setup file also gives the token, the agent and information
// file names, and the update URL.
bool AgentIdentityFrom(const ParsedArgs& args, AgentIdentity& agent, std::string& error) {
  bool byIdentity = args.Has("--identity"), bySetup = args.Has("--agent-setup");
  if (byIdentity == bySetup) {
    error = "give the agent's --identity TEXT or its --agent-setup FILE (one of them)";
    return false;
  }
  if (byIdentity) {
    agent.Identity = args.Get("--identity");
    if (agent.Identity.empty()) error = "--identity: expected the product's identity";
    return !agent.Identity.empty();
  }
  std::string path = args.Get("--agent-setup");
  std::error_code ec;
  if (!std::filesystem::is_regular_file(PathOf(path), ec)) {
    error = "--agent-setup " + path + ": not found";
    return false;
  }
  FileSource file(OpenFile(path, "rb"));
  TGFileInfo setup(file);
  if (!setup.HasPackage() || setup.PackageToken(false).empty()) {
    error = "--agent-setup " + path + ": not a setup built by ondrix-pack";
    return false;
  }
  agent.Identity = setup.PackageToken(true);
  agent.EncodedToken = setup.PackageToken(false);
  agent.AgentFileName = setup.AgentFileName();
  agent.InfoFileName = setup.InfoFileName();
  agent.UpdateUrl = setup.UpdateUrl();
  // The name becomes a file in the folder -o names: a path in it would write elsewhere.
  return BareFileName("--agent-setup " + path + ": its information file name",
                      agent.InfoFileName, error);
}

bool BareFileName(const std::string& what, const std::string& name, std::string& error) {
  if (IsSafeFileName(name)) return true;
  error = what + " \"" + name + "\" is not a bare file name";
  return false;
}

// Blanks around the number are refused even where ParseInt64 would take them: " 5" fails.
bool Int64Option(const std::string& what, const std::string& text, int64_t& value,
                 std::string& error) {
  auto parsed = ParseInt64(text);
  if (!parsed || Trim(text) != text) {
    error = what + " " + text + ": expected a whole number";
    return false;
  }
  value = *parsed;
  return true;
}

bool Int32Option(const std::string& what, const std::string& text, int32_t& value,
                 std::string& error) {
  int64_t wide = 0;
  if (!Int64Option(what, text, wide, error)) return false;
  // The error shows the value the agent would see after truncation: 4294967295 would read as -1,
  // and 2147483648 as -2147483648.
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    error = what + " " + text + ": outside 32 bits (the agent would read " +
            std::to_string(int32_t(uint32_t(uint64_t(wide)))) + ")";
    return false;
  }
  value = int32_t(wide);
  return true;
}

// --codepage, when given, wins; otherwise the charset must map to a code page, and a charset with
// none asks for --codepage.
bool TextCodePage(const ParsedArgs& args, int charset, int& codePage, std::string& error) {
  if (args.Has("--codepage")) return CodePageFrom(args, codePage, error);
  auto page = CodePageOfCharset(charset);
  if (!page) {
    error = "character set " + std::to_string(charset) +
            " names no ANSI code page: give --codepage N";
    return false;
  }
  codePage = *page;
  return true;
}

bool IniValueText(const std::string& what, const std::string& utf8, int codePage,
                  std::string& out, std::string& error) {
  if (utf8.find_first_of("\r\n") != std::string::npos) {
    error = what + ": a value cannot hold a line break";
    return false;
  }
  if (!IsValidUtf8(utf8)) {
    error = what + ": not UTF-8";
    return false;
  }
  std::string badChar;
  if (!EncodeText(utf8, codePage, out, badChar)) {
    error = what + ": the code page " + std::to_string(codePage) + " cannot hold the character " +
            badChar;
    return false;
  }
  // The limit is measured on the encoded bytes, so a character that takes two bytes in UTF-8 may
  // take one here.
  if (out.size() > IniValueLimit) {
    error = what + ": longer than the " + std::to_string(IniValueLimit) +
            " bytes the agent reads";
    return false;
  }
  // The private-profile calls drop blanks around a value and one pair of quotes around it:
  // such a value would not come back as written.
  if (Trim(out) != out || (out.size() >= 2 && (out[0] == '"' || out[0] == '\'') &&
                           out.back() == out[0])) {
    error = what + ": blanks or quotes around the value would be dropped when the agent reads it";
    return false;
  }
  return true;
}

// When output names an existing folder and a name is given, the file goes into that folder once
// the name is checked to be bare. Otherwise output is the path itself, and so it is when the
// folder test itself fails.
bool OutputPath(const std::string& output, const std::string& nameInFolder, std::string& path,
                std::string& error) {
  std::error_code ec;
  path = output;
  if (nameInFolder.empty() || !std::filesystem::is_directory(PathOf(output), ec)) return true;
  if (!BareFileName("the file name", nameInFolder, error)) return false;
  path = Utf8Of(PathOf(output) / PathOf(nameInFolder));
  return true;
}

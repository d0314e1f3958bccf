#pragma once
// What the commands that write and check the agent's files share: reading small files,
// writing an INI file in one go, the agent's identity from an option or its setup, and numbers
// as the agent keeps them.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "common/options.h"
#include "package/package_reader.h"

// Files the agent reads are small; anything larger is not one of them.
constexpr uint64_t AgentFileLimit = 16u << 20;

// The whole file, at most `limit` bytes. False with a one-line error naming what.
bool ReadSmallFile(const std::string& path, const std::string& what, uint64_t limit,
                   std::string& bytes, std::string& error);
// Writes through a temporary name and renames, so that a failure leaves nothing behind.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& error);

struct IniSection {
  std::string Name;
  std::vector<std::pair<std::string, std::string>> Keys;  // in the code page already
};
// "[Section]" and "key=value" lines with CR LF line ends, as the agent's own writes are.
std::string IniFileText(const std::vector<IniSection>& sections);
// Sets a key of a section in `sections`, adding either when missing.
void SetIniKey(std::vector<IniSection>& sections, const std::string& section,
               const std::string& key, const std::string& value);

// The agent a file is meant for: its identity (the decoded package token) and, when its setup
// was given, the names and location from the setup's configuration block.
struct AgentIdentity {
  std::string Identity;
  std::string EncodedToken;  // the token as the agent's package holds it; empty with --identity
  std::string AgentFileName, InfoFileName, UpdateUrl;  // empty with --identity
};
// From --identity TEXT or --agent-setup FILE (one of them, and only one). A setup whose
// information file name is no bare file name is refused.
bool AgentIdentityFrom(const ParsedArgs& args, AgentIdentity& agent, std::string& error);

// The identity of a package file: its decoded package token; false when it has no package.
bool PackageIdentityOf(const std::string& path, std::string& identity, std::string& error);

// A decimal number that the agent takes as a 32-bit number (versions, stamps, sizes, window
// and font values): refused outside -2^31..2^31-1, where the agent would read another value.
bool Int32Option(const std::string& what, const std::string& text, int32_t& value,
                 std::string& error);
bool Int64Option(const std::string& what, const std::string& text, int64_t& value,
                 std::string& error);

// The code page of the texts: --codepage N, else the one of the character set, else 1252.
bool TextCodePage(const ParsedArgs& args, int charset, int& codePage, std::string& error);
// A UTF-8 text for one INI value in the code page: no line breaks, bounded like the agent's
// reads, every character held by the code page.
bool IniValueText(const std::string& what, const std::string& utf8, int codePage,
                  std::string& out, std::string& error);

// A name taken from a setup, a file or the command line that becomes a file in a folder must
// be one bare file name (IsSafeFileName): no folder part, no "..", nothing Windows would
// change. False with a one-line error naming what otherwise.
bool BareFileName(const std::string& what, const std::string& name, std::string& error);
// Where to write: `output` itself, or the named file inside it when it is a folder; then the
// name must be a bare file name (false with a one-line error otherwise).
bool OutputPath(const std::string& output, const std::string& nameInFolder, std::string& path,
                std::string& error);

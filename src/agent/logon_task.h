#pragma once
// The logon task that starts the plain agent: with the manifest asking for administrator
// rights, a start-up shortcut or Run key never starts the agent under UAC, but a scheduled task
// that runs with the highest rights of the user who logs on does, without a prompt, for the
// members of the Administrators group. This is the task's text; registering it is
// agent/logon_task_win32.h.
#include <string>

#include "util/text.h"

// The well-known identifier of the Administrators group, the same on every system language.
inline constexpr const char* AdministratorsSid = "S-1-5-32-544";

// The task's name for the agent's identity: "Ondrix AutoUpdate ", the identity's letters,
// digits, '-', '_' and '.' (any other byte as '_', at most 64), a blank and 16 hex digits of a
// hash of the identity's exact bytes, so that identities that differ only in what the readable
// part drops or in letter case (task names are file names) still get their own task. Empty for
// an empty identity.
std::string LogonTaskName(const std::string& identity);

// Text for XML content and attribute values: & < > " ' as entities; a control character other
// than tab, which XML cannot carry even as an entity, as a blank. Other bytes pass unchanged
// (the caller converts the whole document from the ANSI code page).
std::string XmlEscaped(const std::string& text);

// The task definition: a logon trigger, the Administrators group as principal with the run
// level "HighestAvailable", and one action that runs the agent, its path quoted. Nothing else:
// no arguments, no stored password, no further privileges.
std::string LogonTaskXml(const std::string& agentPath);

// What the refusal needs to know about the system, asked only when the path's form passes:
// whether others may change a folder (add to it, rename or remove it, change its rights), or
// the file itself.
struct TImageSafety {
  bool (*IsSafeFolder)(const std::string& folder);
  bool (*IsSafeFile)(const std::string& file);
};

// Why the file at path must not be the action of a task that runs with the highest rights, as
// one line; empty when it may. A task like that must never run a file that a lower-rights
// program could replace: not one that others may write, nor one in a folder (or below a
// folder, which could be renamed away) that others may change; the drive root is not asked
// (nobody can rename it). Refused without asking: a path that is not a full local path
// "X:\...\name" in canonical form (relative, a share, a device path, "." or ".." parts, an
// empty part) or that holds a double quote or a control character (it could not be quoted
// as one command).
std::string LogonTaskRefusal(const std::string& path, const TLeadBytes& lead,
                             const TImageSafety& safety);

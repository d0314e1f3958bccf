#pragma once
// What a downloaded information file may name. It usually comes over plain HTTP and is signed
// by nobody, while the agent copy runs elevated: the places it sends the agent to and the
// program it has stopped and started are held to these rules, on plain values.
#include <string>
#include <string_view>
#include <vector>

#include "util/text.h"

// "http://" or "https://" (any letter case) at the start.
bool IsWebLocation(std::string_view location);

// Whether the location the information file names for the update and inform files may be
// used. A web location always may. A folder or share only when the agent's own update
// location (the package's, or the machine's test-mode one) is a folder or share too: the
// information file then came from a place the administrator controls. A location that came
// from the web must not make the elevated agent copy local files or log on to a share.
bool OfferedLocationAllowed(std::string_view offered, std::string_view ownLocation);

// True when `path` is an absolute path (drive or share) strictly below `folder`, compared as
// text ignoring letter case: no "." or ".." element, no stream or second drive colon, no empty
// element, and the folder itself absolute. "/" counts as "\". The text is walked character by
// character with the lead bytes of the code page (the active ANSI one unless given), so that the
// second byte of a double-byte character is never taken for a separator.
bool IsPathBelow(std::string_view path, std::string_view folder, const TLeadBytes& lead);
bool IsPathBelow(std::string_view path, std::string_view folder);

// The program the update cycle may stop and start: one below one of the product's folders
// (the settings file's TargetDir, SharedDir, AuxiliaryDir; empty ones are skipped).
bool ProductProgramAllowed(std::string_view path, const std::vector<std::string>& folders);

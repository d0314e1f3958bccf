#pragma once
// The workspace folder of this run under the temporary directory.
#include <string>

// The workspace path (no trailing backslash). The first call clears a leftover folder of the
// same name, read-only files included, and creates it; later calls only return the path.
std::string WorkspaceDir();
// Deletes the workspace with its contents when this process has worked it out.
void DeleteWorkspace();

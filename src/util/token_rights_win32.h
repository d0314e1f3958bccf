#pragma once
// What the running token may do, asked once: the facts the rights of our folders and objects
// are decided from (FolderRightsFor), and whether a program may be started with our own rights.
#include "util/folder_rights.h"

struct TTokenRights {
  bool Elevated = false;  // holds its administrator rights
  bool IsSystem = false;  // the token's user is SYSTEM
  bool Labels = false;    // the system knows mandatory labels (Vista and later)
};

// The running process's token; asked on first use and kept.
const TTokenRights& CurrentTokenRights();
// Tests put other facts in place; nullptr goes back to the token's own.
void SetTokenRightsForTest(const TTokenRights* rights);
// FolderRightsFor the current facts; no label where the system knows none.
TFolderRights CurrentFolderRights();
// True when a program started with our own rights would get more than the signed-in user has:
// elevated or SYSTEM.
bool OwnRightsExceedUser();

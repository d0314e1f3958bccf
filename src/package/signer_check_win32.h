#pragma once
// Pins the setup files this program runs to its own signer. A signed stub or agent runs a
// downloaded setup or update only when that file carries an Authenticode signature whose digest
// matches its bytes and whose signer has the same public key as the running program's signer.
// The chain is not required to reach a trusted root: the pinned key is the trust, and a
// self-signed vendor certificate works alike on every system.
#include <string>

#include "util/unique_any_win32.h"

// Checks file against the signer of ownFile (the running program's name means its pinned file;
// any other file is opened once and read through that handle). An unsigned ownFile accepts every file, as before
// signing existed. On acceptance, lock holds file open for reading with writing, renaming and
// deletion denied, and the caller keeps it until the file has been extracted; on refusal lock is
// closed and error holds the text for the person, naming the signer expected.
bool CheckSetupSigner(const std::string& ownFile, const std::string& file, UniqueFileHandle& lock,
                      std::string& error);
// The same against the running program, read through its pinned file.
bool CheckSetupSigner(const std::string& file, UniqueFileHandle& lock, std::string& error);
// True when the running program (its pinned file) carries a certificate table.
bool IsOwnFileSigned();

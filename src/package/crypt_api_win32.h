#pragma once
// The signature functions of crypt32 and wintrust, bound at run time: both libraries are loaded
// from the system folder on first use and kept for the life of the process, so that the import
// table names only the core system DLLs and a library planted beside a downloaded setup file is
// never picked up. A missing library or entry point gives a failure result, never a crash.
#include <windows.h>
#include <wincrypt.h>
#include <wintrust.h>

namespace CryptApi {

// WinVerifyTrust; TRUST_E_PROVIDER_UNKNOWN when wintrust cannot be bound.
LONG VerifyTrust(GUID* action, WINTRUST_DATA* data);
// CryptQueryObject for a PKCS#7 signed-data message in memory (an Authenticode signature as
// the file's certificate table holds it), so that the file is read through a handle of ours.
bool QuerySignedData(const void* data, DWORD size, HCERTSTORE* store, HCRYPTMSG* message);
bool MsgGetParam(HCRYPTMSG message, DWORD type, DWORD index, void* data, DWORD* size);
bool MsgVerifySigner(HCRYPTMSG message, CERT_INFO* signer);
void MsgClose(HCRYPTMSG message);
PCCERT_CONTEXT FindSubjectCert(HCERTSTORE store, CERT_INFO* subject);
bool SamePublicKey(PCCERT_CONTEXT a, PCCERT_CONTEXT b);
DWORD NameString(PCCERT_CONTEXT cert, char* buffer, DWORD size);
void FreeCert(PCCERT_CONTEXT cert);
void CloseStore(HCERTSTORE store);

}  // namespace CryptApi

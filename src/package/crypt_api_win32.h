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
// CryptQueryObject for an embedded PKCS#7 signature of a file (wide path).
bool QueryEmbeddedSignature(const wchar_t* path, HCERTSTORE* store, HCRYPTMSG* message);
bool MsgGetParam(HCRYPTMSG message, DWORD type, DWORD index, void* data, DWORD* size);
bool MsgVerifySigner(HCRYPTMSG message, CERT_INFO* signer);
void MsgClose(HCRYPTMSG message);
PCCERT_CONTEXT FindSubjectCert(HCERTSTORE store, CERT_INFO* subject);
bool SamePublicKey(PCCERT_CONTEXT a, PCCERT_CONTEXT b);
DWORD NameString(PCCERT_CONTEXT cert, char* buffer, DWORD size);
void FreeCert(PCCERT_CONTEXT cert);
void CloseStore(HCERTSTORE store);

}  // namespace CryptApi

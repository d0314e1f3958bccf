/*
 * Wrappers that call crypt32 and wintrust signature functions through entry points looked up at
 * run time. Each wrapper looks up its entry point once, in a function-local static, from the
 * module handle that Crypt32() or WinTrust() caches, so every wrapper shares one load of each
 * library. A null entry point turns into a failure result: false, null, zero or
 * TRUST_E_PROVIDER_UNKNOWN. The closing and freeing wrappers do nothing when given null, so
 * callers can release handles without checking them first.
 */
#include "package/crypt_api_win32.h"

#include "util/system_win32.h"

namespace {

// Certificate lookups accept both X.509 and PKCS#7 encodings; SamePublicKey passes only
// X509_ASN_ENCODING, which is enough for comparing the key info.
constexpr DWORD Encoding = X509_ASN_ENCODING | PKCS_7_ASN_ENCODING;

// The static is set on the first call, and C++ makes that one-time setup thread-safe; later calls
// return the cached handle, null if loading failed.
HMODULE Crypt32() {
  static HMODULE module = LoadSystemLibrary("crypt32.dll");
  return module;
}

HMODULE WinTrust() {
  static HMODULE module = LoadSystemLibrary("wintrust.dll");
  return module;
}

using VerifyTrustFn = LONG(WINAPI*)(HWND, GUID*, LPVOID);
using QueryObjectFn = BOOL(WINAPI*)(DWORD, const void*, DWORD, DWORD, DWORD, DWORD*, DWORD*,
                                    DWORD*, HCERTSTORE*, HCRYPTMSG*, const void**);
using MsgGetParamFn = BOOL(WINAPI*)(HCRYPTMSG, DWORD, DWORD, void*, DWORD*);
using MsgControlFn = BOOL(WINAPI*)(HCRYPTMSG, DWORD, DWORD, const void*);
using MsgCloseFn = BOOL(WINAPI*)(HCRYPTMSG);
using FindCertFn = PCCERT_CONTEXT(WINAPI*)(HCERTSTORE, DWORD, DWORD, DWORD, const void*,
                                           PCCERT_CONTEXT);
using CompareKeyFn = BOOL(WINAPI*)(DWORD, PCERT_PUBLIC_KEY_INFO, PCERT_PUBLIC_KEY_INFO);
using NameStringFn = DWORD(WINAPI*)(PCCERT_CONTEXT, DWORD, DWORD, void*, LPSTR, DWORD);
using FreeCertFn = BOOL(WINAPI*)(PCCERT_CONTEXT);
using CloseStoreFn = BOOL(WINAPI*)(HCERTSTORE, DWORD);

}  // namespace

namespace CryptApi {

LONG VerifyTrust(GUID* action, WINTRUST_DATA* data) {
  static const auto fn = LibraryProc<VerifyTrustFn>(WinTrust(), "WinVerifyTrust");
  // No window: the check never shows the system's own trust dialog.
  return fn ? fn(static_cast<HWND>(INVALID_HANDLE_VALUE), action, data)
            : LONG(TRUST_E_PROVIDER_UNKNOWN);
}

// Both out-handles are cleared before the call, so a failure or an unbound entry point leaves
// nulls that MsgClose and CloseStore skip.
bool QuerySignedData(const void* data, DWORD size, HCERTSTORE* store, HCRYPTMSG* message) {
  static const auto fn = LibraryProc<QueryObjectFn>(Crypt32(), "CryptQueryObject");
  *store = nullptr;
  *message = nullptr;
  // The blob only points at the caller's bytes, which must stay valid during the call; the
  // const_cast exists because CRYPT_DATA_BLOB's pointer is non-const.
  CRYPT_DATA_BLOB blob{size, static_cast<BYTE*>(const_cast<void*>(data))};
  DWORD encoding = 0, content = 0, format = 0;
  // Only binary PKCS#7 signed data is accepted; the encoding, content and format results are
  // received and then ignored.
  return fn && fn(CERT_QUERY_OBJECT_BLOB, &blob, CERT_QUERY_CONTENT_FLAG_PKCS7_SIGNED,
                  CERT_QUERY_FORMAT_FLAG_BINARY, 0, &encoding, &content, &format, store, message,
                  nullptr);
}

// The call follows CryptMsgGetParam's size protocol: with a null data pointer, *size receives the
// byte count that is needed.
bool MsgGetParam(HCRYPTMSG message, DWORD type, DWORD index, void* data, DWORD* size) {
  static const auto fn = LibraryProc<MsgGetParamFn>(Crypt32(), "CryptMsgGetParam");
  return fn && fn(message, type, index, data, size);
}

// Checks the message's signature against the public key in the signer's CERT_INFO, with no flags.
bool MsgVerifySigner(HCRYPTMSG message, CERT_INFO* signer) {
  static const auto fn = LibraryProc<MsgControlFn>(Crypt32(), "CryptMsgControl");
  return fn && fn(message, 0, CMSG_CTRL_VERIFY_SIGNATURE, signer);
}

void MsgClose(HCRYPTMSG message) {
  static const auto fn = LibraryProc<MsgCloseFn>(Crypt32(), "CryptMsgClose");
  if (fn && message) fn(message);
}

// Passing a null previous context returns the first match; the caller releases it with FreeCert.
PCCERT_CONTEXT FindSubjectCert(HCERTSTORE store, CERT_INFO* subject) {
  static const auto fn = LibraryProc<FindCertFn>(Crypt32(), "CertFindCertificateInStore");
  return fn ? fn(store, Encoding, 0, CERT_FIND_SUBJECT_CERT, subject, nullptr) : nullptr;
}

// Null contexts give false instead of being dereferenced.
bool SamePublicKey(PCCERT_CONTEXT a, PCCERT_CONTEXT b) {
  static const auto fn = LibraryProc<CompareKeyFn>(Crypt32(), "CertComparePublicKeyInfo");
  return fn && a && b &&
         fn(X509_ASN_ENCODING, &a->pCertInfo->SubjectPublicKeyInfo,
            &b->pCertInfo->SubjectPublicKeyInfo);
}

// The result counts the terminating null, so 0 means failure, including an unbound entry point.
DWORD NameString(PCCERT_CONTEXT cert, char* buffer, DWORD size) {
  static const auto fn = LibraryProc<NameStringFn>(Crypt32(), "CertGetNameStringA");
  return fn ? fn(cert, CERT_NAME_SIMPLE_DISPLAY_TYPE, 0, nullptr, buffer, size) : 0;
}

void FreeCert(PCCERT_CONTEXT cert) {
  static const auto fn = LibraryProc<FreeCertFn>(Crypt32(), "CertFreeCertificateContext");
  if (fn && cert) fn(cert);
}

void CloseStore(HCERTSTORE store) {
  static const auto fn = LibraryProc<CloseStoreFn>(Crypt32(), "CertCloseStore");
  if (fn && store) fn(store, 0);
}

}  // namespace CryptApi

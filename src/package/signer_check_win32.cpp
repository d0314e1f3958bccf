#include "package/signer_check_win32.h"

#include <windows.h>


#include "package/certificate_table.h"
#include "package/crypt_api_win32.h"
#include "package/handle_source_win32.h"
#include "package/own_file_win32.h"
#include "package/package_format.h"
#include "package/signer_rules.h"
#include "util/debug_log_win32.h"
#include "util/files_win32.h"
#include "util/system_win32.h"
#include "util/text.h"
#include "util/safe_folder_win32.h"

namespace {

using UniqueCert = unique_any<PCCERT_CONTEXT, CryptApi::FreeCert>;
using UniqueStore = unique_any<HCERTSTORE, CryptApi::CloseStore>;
using UniqueMsg = unique_any<HCRYPTMSG, CryptApi::MsgClose>;

// WINTRUST_ACTION_GENERIC_VERIFY_V2 (softpub.h): the Authenticode policy.
constexpr GUID GenericVerifyV2 = {
    0xaac56b, 0xcd44, 0x11d0, {0x8c, 0xc2, 0x00, 0xc0, 0x4f, 0xc2, 0x95, 0xee}};

// A signer's certificate information is small; a larger size is not believed.
constexpr DWORD SignerInfoLimit = 1 << 20;

// The first bytes of a file, where its headers are; empty when they cannot be read.
std::string HeadOf(ByteSource& file) {
  std::string head(size_t(file.Size() < PeHeaderBytes ? file.Size() : PeHeaderBytes), '\0');
  if (file.ReadAt(0, head.data(), head.size()) != head.size()) head.clear();
  return head;
}

// The PKCS#7 signature in the file's certificate table (its first WIN_CERTIFICATE entry);
// empty when there is none or it is malformed.
std::string SignatureBytes(ByteSource& file) {
  const TCertificateTable t = CertificateTableOf(HeadOf(file));
  if (t.size <= 8 || t.size > MaxCertificateTable || uint64_t(t.offset) + t.size > file.Size())
    return "";
  std::string table(t.size, '\0');
  if (file.ReadAt(t.offset, table.data(), table.size()) != table.size()) return "";
  const auto* entry = reinterpret_cast<const uint8_t*>(table.data());
  const uint32_t length = GetLe32(entry);
  const unsigned type = unsigned(entry[6]) | unsigned(entry[7]) << 8;
  if (length <= 8 || length > t.size || type != WIN_CERT_TYPE_PKCS_SIGNED_DATA) return "";
  return table.substr(8, length - 8);
}

// The certificate that signed the file's signature, once the signature over the signed
// content has been verified with that certificate's key; empty otherwise. Read through the
// file's handle: the name may by now lead to another file.
UniqueCert ReadSigner(ByteSource& file) {
  const std::string signature = SignatureBytes(file);
  UniqueStore store;
  UniqueMsg message;
  const bool found = !signature.empty() &&
                     CryptApi::QuerySignedData(signature.data(), DWORD(signature.size()),
                                               store.put(), message.put());
  DWORD size = 0;
  if (!found ||
      !CryptApi::MsgGetParam(message.get(), CMSG_SIGNER_CERT_INFO_PARAM, 0, nullptr, &size) ||
      size == 0 || size > SignerInfoLimit)
    return {};
  std::string info(size, '\0');  // a heap block (larger than the string's own): aligned
  if (!CryptApi::MsgGetParam(message.get(), CMSG_SIGNER_CERT_INFO_PARAM, 0, info.data(), &size))
    return {};
  UniqueCert cert(
      CryptApi::FindSubjectCert(store.get(), reinterpret_cast<CERT_INFO*>(info.data())));
  if (!cert || !CryptApi::MsgVerifySigner(message.get(), cert.get()->pCertInfo)) return {};
  return cert;
}

std::string NameOf(PCCERT_CONTEXT cert) {
  char name[512] = "";
  DWORD length = CryptApi::NameString(cert, name, sizeof(name));
  return length > 1 ? std::string(name, length - 1) : "(no name)";
}

// The system's verdict on file's signature and digest, read through the lock's handle.
LONG VerifyDigest(const std::string& file, HANDLE lock) {
  const std::wstring path = AnsiToWide(file);
  WINTRUST_FILE_INFO info{};
  info.cbStruct = sizeof(info);
  info.pcwszFilePath = path.c_str();
  info.hFile = lock;
  WINTRUST_DATA data{};
  data.cbStruct = sizeof(data);
  data.dwUIChoice = WTD_UI_NONE;
  data.fdwRevocationChecks = WTD_REVOKE_NONE;
  data.dwUnionChoice = WTD_CHOICE_FILE;
  data.pFile = &info;
  data.dwStateAction = WTD_STATEACTION_VERIFY;
  data.dwProvFlags = WTD_REVOCATION_CHECK_NONE | WTD_CACHE_ONLY_URL_RETRIEVAL;
  GUID action = GenericVerifyV2;
  LONG result = CryptApi::VerifyTrust(&action, &data);
  data.dwStateAction = WTD_STATEACTION_CLOSE;
  CryptApi::VerifyTrust(&action, &data);
  return result;
}

// Built with the text helpers rather than printf, which the stub does not link.
std::string CodeText(LONG code) { return "Code 0x" + UpperCase(HexText(static_cast<DWORD>(code), 8)); }

bool Refuse(TSignerVerdict verdict, const std::string& expected, const std::string& actual,
            const std::string& detail, UniqueFileHandle& lock, std::string& error) {
  lock.reset();
  error = SignerRefusalText(verdict, expected, actual, detail);
  ConsoleLine("CheckSetupSigner() - Refused: " + error);
  return false;
}

UniqueFileHandle LockForReading(const std::string& file) {
  return OpenExisting(file, GENERIC_READ, FILE_SHARE_READ, FILE_ATTRIBUTE_NORMAL);
}

}  // namespace

bool CheckSetupSigner(ByteSource& own, const std::string& file, UniqueFileHandle& lock,
                      std::string& error) {
  error.clear();
  lock = LockForReading(file);
  // A program cannot be empty: no bytes means its file could not be read (another process may
  // hold it without sharing, or it could not be pinned). Taking that for "unsigned" would
  // accept anything, so it refuses.
  const std::string ownHead = HeadOf(own);
  if (ownHead.empty())
    return Refuse(TSignerVerdict::OwnUnreadable, "", "", LastErrorText(), lock, error);
  if (!HasCertificateTable(ownHead)) {
    ConsoleLine("CheckSetupSigner() - This program is unsigned: " + file + " is not checked");
    return true;
  }
  UniqueCert ownSigner = ReadSigner(own);
  if (!ownSigner) return Refuse(TSignerVerdict::OwnUnreadable, "", "", "", lock, error);
  const std::string expected = NameOf(ownSigner.get());
  if (!lock) return Refuse(TSignerVerdict::Uncheckable, expected, "", LastErrorText(), lock, error);
  const LONG trust = VerifyDigest(file, lock.get());
  const TSignerVerdict verdict = TrustCodeVerdict(static_cast<uint32_t>(trust));
  if (verdict != TSignerVerdict::Accepted)
    return Refuse(verdict, expected, "",
                  verdict == TSignerVerdict::Uncheckable ? CodeText(trust) : "", lock, error);
  HandleSource locked(lock.get());
  UniqueCert signer = ReadSigner(locked);
  if (!signer) return Refuse(TSignerVerdict::Uncheckable, expected, "", "", lock, error);
  if (!CryptApi::SamePublicKey(ownSigner.get(), signer.get()))
    return Refuse(TSignerVerdict::OtherSigner, expected, NameOf(signer.get()), "", lock, error);
  ConsoleLine("CheckSetupSigner() - " + file + " is signed by " + expected);
  return true;
}

bool CheckSetupSigner(const std::string& ownFile, const std::string& file, UniqueFileHandle& lock,
                      std::string& error) {
  if (IsOwnFilePath(ownFile)) {
    HandleSource own(OwnFile());
    return CheckSetupSigner(own, file, lock, error);
  }
  UniqueFileHandle opened = LockForReading(ownFile);
  HandleSource own(opened ? opened.get() : INVALID_HANDLE_VALUE);
  return CheckSetupSigner(own, file, lock, error);
}

bool CheckSetupSigner(const std::string& file, UniqueFileHandle& lock, std::string& error) {
  HandleSource own(OwnFile());
  return CheckSetupSigner(own, file, lock, error);
}

bool IsOwnFileSigned() {
  HandleSource own(OwnFile());
  return HasCertificateTable(HeadOf(own));
}

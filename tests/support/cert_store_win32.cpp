// Adds a certificate to, or removes it from, the machine's trusted root store of the Wine
// prefix it runs in, so that an HTTPS test can trust a test authority without touching the
// host's own store.
//   cert_store add|remove CERT.der
// Exits 0 when done, 1 when the store or the certificate could not be handled, 2 on bad usage.
#include <windows.h>
#include <wincrypt.h>

#include <string>

namespace {

using OpenStoreFn = HCERTSTORE(WINAPI*)(LPCSTR, DWORD, HCRYPTPROV_LEGACY, DWORD, const void*);
using AddEncodedFn = BOOL(WINAPI*)(HCERTSTORE, DWORD, const BYTE*, DWORD, DWORD,
                                   PCCERT_CONTEXT*);
using CreateContextFn = PCCERT_CONTEXT(WINAPI*)(DWORD, const BYTE*, DWORD);
using FreeContextFn = BOOL(WINAPI*)(PCCERT_CONTEXT);
using PropertyFn = BOOL(WINAPI*)(PCCERT_CONTEXT, DWORD, void*, DWORD*);
using CloseStoreFn = BOOL(WINAPI*)(HCERTSTORE, DWORD);

template <typename Fn>
Fn Bind(HMODULE module, const char* name) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::string ReadAll(const char* path) {
  std::string data;
  HANDLE h = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return data;
  char buffer[4096];
  DWORD read = 0;
  while (data.size() < (1u << 20) && ReadFile(h, buffer, sizeof buffer, &read, nullptr) && read)
    data.append(buffer, read);
  CloseHandle(h);
  return data;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const std::string verb = argv[1];
  if (verb != "add" && verb != "remove") return 2;
  const std::string der = ReadAll(argv[2]);
  HMODULE crypt = LoadLibraryA("crypt32.dll");
  if (der.empty() || !crypt) return 1;
  auto openStore = Bind<OpenStoreFn>(crypt, "CertOpenStore");
  auto addEncoded = Bind<AddEncodedFn>(crypt, "CertAddEncodedCertificateToStore");
  auto createContext = Bind<CreateContextFn>(crypt, "CertCreateCertificateContext");
  auto freeContext = Bind<FreeContextFn>(crypt, "CertFreeCertificateContext");
  auto property = Bind<PropertyFn>(crypt, "CertGetCertificateContextProperty");
  auto closeStore = Bind<CloseStoreFn>(crypt, "CertCloseStore");
  if (!openStore || !addEncoded || !createContext || !freeContext || !property || !closeStore)
    return 1;
  HCERTSTORE store = openStore(CERT_STORE_PROV_SYSTEM_A, 0, 0,
                               CERT_SYSTEM_STORE_LOCAL_MACHINE, "Root");
  if (!store) return 1;
  const BYTE* bytes = reinterpret_cast<const BYTE*>(der.data());
  bool ok = false;
  if (verb == "add") {
    ok = addEncoded(store, X509_ASN_ENCODING, bytes, DWORD(der.size()),
                    CERT_STORE_ADD_REPLACE_EXISTING, nullptr);
  } else {
    // Wine's store keeps a deleted root certificate; its key, named by the thumbprint, is
    // what removes it for good (the same place Windows keeps the machine's roots).
    PCCERT_CONTEXT cert = createContext(X509_ASN_ENCODING, bytes, DWORD(der.size()));
    BYTE hash[20] = {};
    DWORD size = sizeof hash;
    if (cert && property(cert, CERT_SHA1_HASH_PROP_ID, hash, &size) && size == sizeof hash) {
      std::string key = "Software\\Microsoft\\SystemCertificates\\Root\\Certificates\\";
      for (BYTE b : hash) {
        key += "0123456789ABCDEF"[b >> 4];
        key += "0123456789ABCDEF"[b & 15];
      }
      ok = RegDeleteKeyA(HKEY_LOCAL_MACHINE, key.c_str()) == ERROR_SUCCESS;
    }
    if (cert) freeContext(cert);
  }
  closeStore(store, 0);
  return ok ? 0 : 1;
}

/*
 * Computes the SHA-256 digest and the size of a whole byte source with the Windows CryptoAPI. It
 * reads the source in 64 KiB pieces and calls pump, when one is given, after each piece.
 */
#include "package/volume_digest_win32.h"

#include <windows.h>
#include <wincrypt.h>

#include <string>

#include "util/unique_any_win32.h"
#include "util/function_ref.h"

namespace {
void ReleaseProvider(HCRYPTPROV provider) { CryptReleaseContext(provider, 0); }
void DestroyHash(HCRYPTHASH hash) { CryptDestroyHash(hash); }
using UniqueProvider = unique_any<HCRYPTPROV, ReleaseProvider>;
using UniqueHash = unique_any<HCRYPTHASH, DestroyHash>;

constexpr size_t Piece = 65536;
}  // namespace

bool VolumeDigestOf(ByteSource& file, FunctionRef<void()> pump, VolumeDigest& digest) {
  UniqueProvider provider;
  UniqueHash hash;
  // A verify-only, silent context needs no key container and shows no dialog.
  if (!CryptAcquireContextA(provider.put(), nullptr, nullptr, PROV_RSA_AES,
                            CRYPT_VERIFYCONTEXT | CRYPT_SILENT) ||
      !CryptCreateHash(provider.get(), CALG_SHA_256, 0, 0, hash.put()))
    return false;
  std::string buffer(Piece, '\0');
  const uint64_t size = file.Size();
  for (uint64_t done = 0; done < size;) {
    // Only the last piece is shorter: a 100000-byte file is read as 65536, then 34464 bytes.
    size_t want = size_t(size - done < Piece ? size - done : Piece);
    // A short read or a hash failure returns false before digest is written.
    if (file.ReadAt(done, buffer.data(), want) != want ||
        !CryptHashData(hash.get(), reinterpret_cast<const BYTE*>(buffer.data()), DWORD(want), 0))
      return false;
    done += want;
    if (pump) pump();
  }
  DWORD length = DWORD(digest.Digest.size());
  if (!CryptGetHashParam(hash.get(), HP_HASHVAL, digest.Digest.data(), &length, 0) ||
      length != digest.Digest.size())
    return false;
  // Size is written last, only once the full 32-byte value has been read.
  digest.Size = size;
  return true;
}

/*
 * Finds the security directory entry of a PE header held in a string and reads or rewrites it.
 * Both the reader and AttachCertificateTable go through SecurityEntryAt, so a header it rejects
 * gives an empty table or a refused attach.
 */
#include "package/certificate_table.h"

#include "package/package_format.h"

namespace {

// Reads size bytes little-endian, last byte first: bytes 0B 01 with size 2 give 0x010B. The caller
// keeps offset plus size within bytes.
uint32_t Word(const std::string& bytes, size_t offset, size_t size) {
  uint32_t value = 0;
  for (size_t i = size; i-- > 0;) value = (value << 8) | uint8_t(bytes[offset + i]);
  return value;
}

void PutWord(std::string& bytes, size_t offset, uint32_t value) {
  PutLe32(reinterpret_cast<uint8_t*>(&bytes[offset]), value);
}

// Offset of the security directory entry in head, 0 when the header has none.
size_t SecurityEntryAt(const std::string& head) {
  if (head.size() < 0x40 || head.compare(0, 2, "MZ") != 0) return 0;
  const size_t pe = Word(head, 0x3C, 4);
  const size_t optional = pe + 24;  // "PE\0\0" and the 20-byte file header
  if (pe > head.size() || head.size() - pe < 24 + 2 || head.compare(pe, 4, "PE\0\0", 4) != 0)
    return 0;
  const uint32_t magic = Word(head, optional, 2);
  if (magic != 0x10B && magic != 0x20B) return 0;
  // For PE32 the security entry lands at pe+152, for PE32+ at pe+168. Its bound is checked before
  // the count is read, and the count must reach five for entry 4 to exist.
  const size_t countAt = optional + (magic == 0x10B ? 92 : 108);
  const size_t securityAt = countAt + 4 + 4 * 8;  // directory 4 of 8-byte entries
  if (securityAt + 8 > head.size() || Word(head, countAt, 4) < 5) return 0;
  return securityAt;
}

}  // namespace

TCertificateTable CertificateTableOf(const std::string& head) {
  const size_t at = SecurityEntryAt(head);
  if (at == 0) return {};
  TCertificateTable table{Word(head, at, 4), Word(head, at + 4, 4)};
  return table.offset != 0 && table.size != 0 ? table : TCertificateTable{};
}

bool HasCertificateTable(const std::string& head) { return CertificateTableOf(head).size != 0; }

bool AttachCertificateTable(std::string& image, const std::string& table) {
  const size_t at = SecurityEntryAt(image);
  if (at == 0 || table.empty() || table.size() > MaxCertificateTable ||
      image.size() > 0xFFFFFFFFu - MaxCertificateTable - 8 ||
      image.size() < size_t(PackageEndLowOffset) + 4)
    return false;
  // PackageEnd gets the unpadded end: a 1001-byte image records 1001, is padded to 1008, and the
  // table starts at offset 1008.
  PutWord(image, PackageEndHighOffset, 0);
  PutWord(image, PackageEndLowOffset, uint32_t(image.size()));
  image.resize((image.size() + 7) / 8 * 8, '\0');
  PutWord(image, at, uint32_t(image.size()));
  PutWord(image, at + 4, uint32_t(table.size()));
  image += table;
  return true;
}

#include "stub/agent_copy.h"

#include <algorithm>

#include "package/byte_source.h"
#include "package/certificate_table.h"
#include "package/package_reader.h"

namespace {

// The certificate table that follows the package end, or empty.
std::string SignatureAfter(const std::string& data, uint64_t end) {
  TCertificateTable t = CertificateTableOf(data.substr(0, std::min(data.size(), PeHeaderBytes)));
  if (t.size == 0 || t.size > MaxCertificateTable || t.offset < end ||
      uint64_t(t.offset) + t.size > data.size())
    return "";
  return data.substr(t.offset, t.size);
}

}  // namespace

void MakeAgentCopy(std::string& data) {
  MemorySource source(data);
  uint64_t end = ReadPackageEnd(source);
  // A PackageEnd past the end of the data is not trusted: the trailer then ends the file.
  if (end == 0 || end > data.size()) end = data.size();
  const std::string signature = SignatureAfter(data, end);
  if (data.size() - end < AgentSignatureLimit) {
    data.resize(size_t(end));
  }
  if (end >= 6) data[size_t(end) - 5] = 1;
  if (!signature.empty() && data.size() == end) AttachCertificateTable(data, signature);
}

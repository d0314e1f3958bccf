#include "stub/agent_copy.h"

#include "package/byte_source.h"
#include "package/package_reader.h"

void MakeAgentCopy(std::string& data) {
  MemorySource source(data);
  uint64_t end = ReadPackageEnd(source);
  // A PackageEnd past the end of the data is not trusted: the trailer then ends the file.
  if (end == 0 || end > data.size()) end = data.size();
  if (data.size() - end < AgentSignatureLimit) {
    data.resize(size_t(end));
  }
  if (end >= 6) data[size_t(end) - 5] = 1;
}

// Cluster size of a drive, and the space table entry that matches it.
#include <windows.h>

#include "package/package_reader.h"

uint32_t ClusterSize(const std::string& path) {
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  std::string root = path.substr(0, 3);
  if (!GetDiskFreeSpaceA(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters,
                         &totalClusters))
    return 0;
  uint64_t size = uint64_t(sectorsPerCluster) * bytesPerSector;
  return size > UINT32_MAX ? 0 : uint32_t(size);
}

double TGFileInfo::RequiredSpace(const std::string& path) const {
  return RequiredSpaceFor(Trailer, ClusterSize(path));
}

// Arbitrary bytes as the first record of volume 1: a list of later volumes is read only within
// the record, every entry it says it has can be read, and a list read back and written again at
// its size gives the same record.
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "package/volume_list.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string record(reinterpret_cast<const char*>(data), size);
  size_t count = 0;
  const TVolumeList found = VolumeListCount(record, count);
  Check(found == TVolumeList::List || count == 0);
  Check(VolumeListRecordSize(count) <= size || found != TVolumeList::List);
  std::vector<VolumeDigest> list;
  Check(ParseVolumeList(record, list) == found && list.size() == count);
  if (found == TVolumeList::List) {
    const std::string again = VolumeListRecord(list, count);
    Check(again == record.substr(0, again.size()));
  }
  return 0;
}

// Arbitrary bytes as what the agent downloads: the inform file, the texts of the information
// file (version list, token, offered file names) and scrambled texts.
#include <string>

#include "fuzz_check.h"
#include "agent/eligibility.h"
#include "agent/inform_text.h"
#include "agent/offered_name.h"
#include "util/text.h"

namespace {
// Names are checked only when OfferedFileName gives one back. A name that is given must hold none
// of the listed characters. It must not be "." or "..", must not end in a dot or a space, and must
// be a tail of the text it came from.
void CheckOfferedName(const std::string& name) {
  const std::string offered = OfferedFileName(name, {"agent.exe", "agent.ini"});
  if (offered.empty()) return;
  Check(offered.find_first_of("\\/:*?<>|\"") == std::string::npos);
  Check(offered != "." && offered != ".." && offered.back() != '.' && offered.back() != ' ');
  Check(name.size() >= offered.size() &&
        name.compare(name.size() - offered.size(), offered.size(), offered) == 0);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The first four bytes give the version, read little-endian: the bytes 01 02 00 00 give 0x0201 =
  // 513. The text is what follows them.
  const int32_t version = int32_t(uint32_t(data[0]) | uint32_t(data[1]) << 8 |
                                  uint32_t(data[2]) << 16 | uint32_t(data[3]) << 24);
  const std::string text(reinterpret_cast<const char*>(data) + 4, size - 4);

  const TInformText inform = SplitInformText(text);
  // However the text splits, the body stays within twice the text plus 16 bytes.
  Check(inform.body.size() <= text.size() * 2 + 16);
  SplitInformText("Scrambled=01" + text);
  for (bool hex : {false, true}) Scramble(text, false, hex);
  // Text hexed with true as the second argument must come back byte for byte when read with false.
  const std::string hexed = Scramble(text, true, true);
  Check(Scramble(hexed, false, true) == text);

  // These results are not checked: each call only has to end without a crash.
  IsValidForVersionText(text, version);
  TokensMatch(text, inform.token);
  CheckOfferedName(text);
  CheckOfferedName(inform.body);
  return 0;
}

// Arbitrary bytes as message-box markup and button captions: the bold runs stay inside the plain
// text and the 16-bit range, and the keyboard helpers answer with an index of a caption or -1.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz_check.h"
#include "ui/markup.h"
#include "util/sub.h"

namespace {
void CheckRuns(const MarkupText& m) {
  for (const BoldRun& run : m.Runs) {
    Check(run.Start <= run.End);
    Check(run.End <= m.Text.size());
  }
}

// A box has three buttons; eight captions still try every index rule, and a long list is not
// read item by item (each SUB::Item walks from the start of the list).
void CheckKeys(const std::string& list, char key) {
  std::vector<std::string> captions;
  for (int i = 0, n = std::min(SUB::Count(list), 8); i < n; ++i)
    captions.push_back(SUB::Item(list, i));
  const int count = int(captions.size());
  const int byLetter = MatchAcceleratorKey(captions, key);
  const int byTyping = MatchTypedCharacter(captions, key);
  Check(byLetter >= -1 && byLetter < count && byTyping >= -1 && byTyping < count);
  for (const std::string& caption : captions) Accelerator(caption);
  if (count > 0) {
    Check(StepFocus(-1, key, count) >= 0 && StepFocus(-1, key, count) < count);
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const intptr_t mode = data[0] % 4;
  const char key = char(data[1]);
  std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
  const size_t cut = text.find('\n');
  const std::string caption = cut == std::string::npos ? "Error" : text.substr(cut + 1);
  if (cut != std::string::npos) text.resize(cut);

  CheckRuns(ParseMarkup(text));
  const MarkupText box = ParseMarkup(BoxMarkup(mode, text, caption));
  CheckRuns(box);
  Check(!MeasuredLines(box.Text).empty());
  BoxFlags(mode, uint8_t(key), uint32_t(size) * 0x9E3779B9u);
  const std::vector<ButtonSpec> buttons = ButtonSet(uint8_t(key));
  const int def = DefaultButtonIndex(uint32_t(uint8_t(key)) << 4, int(buttons.size()));
  Check(buttons.empty() ? def == -1 : def >= 0 && def < int(buttons.size()));
  CheckKeys(caption, key);
  return 0;
}

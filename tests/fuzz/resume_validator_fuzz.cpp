// Arbitrary bytes as a resume record and as an answer's ETag and Last-Modified headers: a
// validator that is accepted writes back as the same record, never carries a byte that could
// end a request header, and a 206 is only continued for the validator that was asked with.
#include <string>

#include "fuzz_check.h"
#include "inet/resume_validator.h"

namespace {

void CheckHeaderSafe(const TValidator& v) {
  Check(v.value.size() <= ValidatorLimit);
  for (char c : v.value) Check(static_cast<unsigned char>(c) >= 0x20 && c != 0x7F);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const TValidator kept = ParseResumeRecord(text);
  if (kept.kind != TValidator::None) {
    CheckHeaderSafe(kept);
    Check(ResumeRecord(kept) == text);
  }
  const size_t cut = text.find('\n');
  const std::string etag = text.substr(0, cut);
  const std::string date = cut == std::string::npos ? "" : text.substr(cut + 1);
  const TValidator chosen = ChooseValidator(etag, date);
  if (chosen.kind != TValidator::None) {
    CheckHeaderSafe(chosen);
    Check(ParseResumeRecord(ResumeRecord(chosen)) == chosen);
    Check(JudgeResumeAnswer(206, "bytes 1-9/10", 1, 10, chosen, etag, date) == rvContinue);
  }
  Check(JudgeResumeAnswer(206, "bytes 1-9/10", 1, 10, TValidator{}, etag, date) == rvAskAgain);
  return 0;
}

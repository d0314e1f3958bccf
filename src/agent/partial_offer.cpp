/*
 * Decides on plain values whether a cut download may be kept. CanContinue screens the offer,
 * PartialOfferRecord gives the text compared with the stored record, and KeepPartial joins both
 * with the facts found on disk, bounded by LargestOfferedSize.
 */
#include "agent/partial_offer.h"

#include "util/text.h"

namespace {
// SizeWithinTolerance: a file within 99 bytes of the offered size passes.
constexpr int64_t UpdateSizeTolerance = 99;
}  // namespace

bool CanContinue(const TPartialOffer& offer) {
  if (offer.name.empty() || offer.size <= 0) return false;
  if (offer.kind == dkUpdate) return true;
  return offer.kind == dkDelta && !offer.base.empty() && !offer.update.empty();
}

std::string PartialOfferRecord(const TPartialOffer& offer) {
  std::string record = offer.kind == dkDelta ? "Delta\r\n" : "Update\r\n";
  record += "Name: " + offer.name + "\r\nSize: " + std::to_string(offer.size) + "\r\n";
  if (offer.kind == dkDelta)
    record += "Base: " + LowerCase(offer.base) + "\r\nUpdate: " + LowerCase(offer.update) + "\r\n";
  return record;
}

int64_t LargestOfferedSize(const TPartialOffer& offer) {
  // An update offered at 1000 bytes keeps pieces up to 1098 bytes (below 1099); a delta of 1000
  // keeps pieces only up to 999.
  return offer.kind == dkDelta ? offer.size : offer.size + UpdateSizeTolerance;
}

bool KeepPartial(const TPartialOffer& offer, const TPartialFacts& facts) {
  return CanContinue(offer) && facts.recordMatches && facts.plainFile && facts.size > 0 &&
         facts.size < LargestOfferedSize(offer);
}

// Which kept piece of an update or delta download the next probe continues.
#include <gtest/gtest.h>

#include <string>

#include "agent/partial_offer.h"

namespace {

// Two distinct 64-character hashes; only their letter case and their difference matter to these
// tests.
const std::string HashA(64, 'a'), HashB(64, 'b');

// An update offer carries no hashes: base and update stay empty.
TPartialOffer Update(const char* name, int64_t size) { return {dkUpdate, name, size, "", ""}; }
TPartialOffer Delta(const char* name, int64_t size, const std::string& base,
                    const std::string& update) {
  return {dkDelta, name, size, base, update};
}

// Each fact of the offer tells one offer from another; only the letter case of a hash does not.
TEST(PartialOffer, RecordDiffersWhenAnyOfferedFactDiffers) {
  const TPartialOffer delta = Delta("a.delta", 4000, HashA, HashB);
  struct Case {
    const char* what;
    TPartialOffer offer;
    bool same;
  };
  std::string upperA = HashA;
  // upperA is HashA written in capitals.
  for (char& c : upperA) c = 'A';
  const Case cases[] = {
      {"identical", Delta("a.delta", 4000, HashA, HashB), true},
      {"hash in capitals", Delta("a.delta", 4000, upperA, HashB), true},
      {"other name", Delta("b.delta", 4000, HashA, HashB), false},
      {"name in other case", Delta("A.delta", 4000, HashA, HashB), false},
      {"other size", Delta("a.delta", 4001, HashA, HashB), false},
      {"other base", Delta("a.delta", 4000, HashB, HashB), false},
      {"other update", Delta("a.delta", 4000, HashA, HashA), false},
      {"the update of that name and size", Update("a.delta", 4000), false},
  };
  for (const Case& c : cases) {
    // Records are compared rather than offers, so each case checks which facts PartialOfferRecord
    // keeps: only the two cases marked same may give equal records, and the name's letter case
    // does count.
    EXPECT_EQ(PartialOfferRecord(c.offer) == PartialOfferRecord(delta), c.same) << c.what;
  }
}

TEST(PartialOffer, OnlyAnOfferWithNameSizeAndHashesIsContinued) {
  struct Case {
    const char* what;
    TPartialOffer offer;
    bool can;
  };
  // An update needs a name and a size above 0; a delta also needs both hashes; inform and
  // information files are never continued, whatever their fields.
  const Case cases[] = {
      {"update", Update("u.exe", 1), true},
      {"update without size", Update("u.exe", 0), false},
      {"update with a negative size", Update("u.exe", -5), false},
      {"update without name", Update("", 100), false},
      {"delta", Delta("d", 10, HashA, HashB), true},
      {"delta without base", Delta("d", 10, "", HashB), false},
      {"delta without update hash", Delta("d", 10, HashA, ""), false},
      {"inform file", {dkInform, "i.txt", 10, "", ""}, false},
      {"information file", {dkInfo, "p.info", 10, "", ""}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(CanContinue(c.offer), c.can) << c.what;
}

TEST(PartialOffer, KeepsOnlyAPlainPieceOfThisOfferShorterThanTheWhole) {
  const TPartialOffer update = Update("u.exe", 1000), delta = Delta("d", 1000, HashA, HashB);
  struct Case {
    const char* what;
    const TPartialOffer* offer;
    TPartialFacts facts;
    bool keep;
  };
  // Going by the case names, the first flag says the piece belongs to this offer, the second that
  // it is a plain file, and the number is its length; an update piece is kept while shorter than
  // offered size plus 99 (1000 + 99 = 1099), and a delta piece while shorter than the offered
  // size.
  const Case cases[] = {
      {"update piece", &update, {true, true, 500}, true},
      {"another offer's piece", &update, {false, true, 500}, false},
      {"a link or folder", &update, {true, false, 500}, false},
      {"empty", &update, {true, true, 0}, false},
      // The update may be up to 99 bytes longer than offered: a piece of 1098 bytes can still
      // be short of it, one of 1099 cannot.
      {"update piece past the offered size", &update, {true, true, 1098}, true},
      {"update piece as long as the largest whole", &update, {true, true, 1099}, false},
      {"delta piece one short", &delta, {true, true, 999}, true},
      {"delta piece as long as offered", &delta, {true, true, 1000}, false},
      {"delta piece longer than offered", &delta, {true, true, 5000}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(KeepPartial(*c.offer, c.facts), c.keep) << c.what;
  const TPartialOffer sizeless = Update("u.exe", 0);
  // With an offered size of 0 even a 5-byte piece is dropped, although 5 is below 0 + 99: a
  // sizeless offer keeps nothing.
  EXPECT_FALSE(KeepPartial(sizeless, {true, true, 5}));
}

}  // namespace

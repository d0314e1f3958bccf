#pragma once
// An update or delta download that ended short is kept for the next probe, and continued only
// when that probe offers the same file again. What "the same" means, and which kept pieces may
// be continued, on plain values: the Win32 side lists the folder and moves the files.
#include <cstdint>
#include <string>

#include "agent/eligibility.h"

// What the information file offered for one download.
struct TPartialOffer {
  TDownloadKind kind = dkUpdate;  // dkUpdate or dkDelta; nothing else is continued
  std::string name;               // the offered file name, as the location is asked for it
  int64_t size = 0;               // SizeOfUpdateFile (within its tolerance) or SizeOfDeltaFile_i
  std::string base;               // a delta: BaseSHA256_i and UpdateSHA256, as hexadecimal
  std::string update;
};

// The most a record is read.
constexpr size_t PartialRecordLimit = 1024;

// Whether a download of this offer may be kept and continued at all: a known kind, a name, an
// offered size, and for a delta both hashes.
bool CanContinue(const TPartialOffer& offer);

// The record kept beside the partial file: one line per fact, so that a probe with another
// offer (another name, size or hash; letter case of a hash aside) finds a different record.
std::string PartialOfferRecord(const TPartialOffer& offer);

// The longest file the offer can be: the delta's exact size, the update's offered size plus
// what its size check tolerates.
int64_t LargestOfferedSize(const TPartialOffer& offer);

// What is found in the folder under the name of a partial file of this kind.
struct TPartialFacts {
  bool recordMatches = false;  // the kept record is this offer's
  bool plainFile = false;      // not a link, not a folder
  int64_t size = 0;
};

// A piece is kept for the transfer to continue only when it belongs to this offer, is a plain
// file, holds something and is shorter than the whole file can be; everything else is removed
// before the transfer, which then starts over. (The transfer itself still asks the server: the
// same length, date and validator, and a file nobody else can write.)
bool KeepPartial(const TPartialOffer& offer, const TPartialFacts& facts);

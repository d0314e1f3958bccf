#pragma once
// Who the folders we create are for, and whose folders count as ours, decided from two facts
// of the running token. An elevated administrator's token carries the same user SID as every
// program that user runs without elevation, so when elevated that SID grants nothing and
// proves nothing: only SYSTEM and the Administrators do, and a high mandatory label keeps
// every program of lower integrity from writing into the folder.
#include <cstdint>
#include <initializer_list>

// A party named in an access list or as an owner.
enum class TRightsParty : uint8_t {
  User,            // the token's user (TokenUser)
  DefaultOwner,    // the owner the token gives new objects (TokenOwner)
  System,          // the local system account
  Administrators,  // the built-in Administrators group
};

// A set of parties, one bit each (bit n for the party of value n).
using TParties = uint8_t;
constexpr TParties PartyBit(TRightsParty party) { return TParties(1u << unsigned(party)); }
constexpr TParties Parties(std::initializer_list<TRightsParty> parties) {
  TParties set = 0;
  for (TRightsParty party : parties) set |= PartyBit(party);
  return set;
}
constexpr TRightsParty LastParty = TRightsParty::Administrators;

struct TFolderRights {
  TParties Granted = 0;              // full access, passed on to what is created inside
  bool OwnerAdministrators = false;  // owned by the Administrators; else the token's default
  bool HighLabel = false;            // mandatory label High, no write from lower integrity
  TParties Trusted = 0;              // owners and access entries that count as ours
};

// elevated: the token holds its administrator rights (a full token under UAC, or an
// administrator where the system splits no token); isSystem: the token's user is SYSTEM.
TFolderRights FolderRightsFor(bool elevated, bool isSystem);

// SPDX-License-Identifier: LGPL-3.0-or-later
#include "bnet/clan_results.h"

namespace quorvane {

namespace {

struct Row {
  quint8 code;
  const char* word;
  const char* sentence;
};

// Codes as they read for every request.
const Row kGeneral[] = {
    {0x00, "Success", "Done."},
    {0x01, "Failed", "The server could not do it."},
    {0x02, "TooSoon", "Not yet: the clan or the member is less than a week old."},
    {0x03, "TooFewMembers", "The clan does not have enough members."},
    {0x04, "Declined", "The invitation was declined."},
    {0x05, "Unavailable", "The user could not be reached: offline, in a game, or already in a clan."},
    {0x06, "Accepted", "The invitation was accepted."},
    {0x07, "NotAuthorized", "Your rank in the clan does not allow it."},
    {0x08, "NotAllowed", "Not allowed: the user was not found, or is the clan's chieftain."},
    {0x09, "ClanFull", "The clan is full."},
    {0x0A, "BadTag", "That clan tag is not valid."},
    {0x0B, "BadName", "That clan name is not valid."},
    {0x0C, "NotMember", "The user is not in that clan."},
};

// Codes that mean something else to a search for candidates.
const Row kFindCandidates[] = {
    {0x01, "TagTaken", "That clan tag is already taken."},
    {0x08, "AlreadyInClan", "You are already in a clan."},
};

template <size_t N>
const Row* find(const Row (&rows)[N], quint8 code) {
  for (const Row& row : rows)
    if (row.code == code) return &row;
  return nullptr;
}

}  // namespace

QByteArray clanRequestWord(ClanRequest request) {
  switch (request) {
    case ClanRequest::FindCandidates: return "FindCandidates";
    case ClanRequest::InviteFounders: return "InviteFounders";
    case ClanRequest::Invite: return "Invite";
    case ClanRequest::Remove: return "Remove";
    case ClanRequest::Rank: return "Rank";
    case ClanRequest::MemberInfo: return "MemberInfo";
  }
  return {};
}

ClanResultText clanResultText(ClanRequest request, quint8 code) {
  const Row* row = request == ClanRequest::FindCandidates ? find(kFindCandidates, code) : nullptr;
  if (!row) row = find(kGeneral, code);
  if (row) return {row->word, row->sentence};
  return {"Unknown", "The server answered with a result no server gives (" + QByteArray::number(code) + ")."};
}

}  // namespace quorvane

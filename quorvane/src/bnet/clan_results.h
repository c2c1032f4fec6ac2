// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// The clan requests whose answers carry a result code.
enum class ClanRequest { FindCandidates, InviteFounders, Invite, Remove, Rank, MemberInfo };

// The request's name in events: "FindCandidates", "InviteFounders", "Invite",
// "Remove", "Rank", "MemberInfo".
QByteArray clanRequestWord(ClanRequest request);

// A result code as a word a host can switch on and a sentence for people.
struct ClanResultText {
  QByteArray word;
  QByteArray sentence;
};
// The table lives in clan_results.cpp: the codes the servers send, read for
// the request they answer (0x01 to a search for candidates means the tag is
// taken; to anything else, that the server could not do it). A code no server
// sends is "Unknown" with its number in the sentence.
ClanResultText clanResultText(ClanRequest request, quint8 code);

}  // namespace quorvane

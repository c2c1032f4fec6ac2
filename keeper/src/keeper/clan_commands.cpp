// SPDX-License-Identifier: GPL-3.0-or-later
// The keeper and the bot's clan: the roster the server tells, the keeper
// ranks the clan ranks stand for, and the commands that act on the clan.
#include "keeper/clan_state.h"
#include "keeper/keeper.h"
#include "keeper/keeper_state.h"
#include "keeper/name_rules.h"

#include <algorithm>

namespace keeper {

namespace {

// The rank that may set the message of the day; reading it takes the command's own.
constexpr int kMotdSetRank = 70;
// The longest message of the day, in bytes, that Motd sends: 200 bytes pass, 201 are refused
// before any clan check or request.
constexpr qsizetype kMaxMotd = 200;

QByteArray Number(qint64 n) { return QByteArray::number(n); }

// Trims the text, then keeps what stands before the first space: "  Bob  extra " gives "Bob".
// Blank text gives an empty name, which the callers' ValidName checks judge.
QByteArray FirstWord(const QByteArray& text) {
  const QByteArray trimmed = text.trimmed();
  const qsizetype space = trimmed.indexOf(' ');
  return space < 0 ? trimmed : trimmed.left(space);
}

// "a Shaman", "an Initiate".
QByteArray WithArticle(int clanRank) { return (clanRank == kInitiate ? "an " : "a ") + ClanRankWord(clanRank); }

}  // namespace

// The access list's standing comes first; the clan mapping is tried only for a plain name with no
// entry of its own, while a mapping is set and the bot is in a clan. The account must also be a
// roster member other than the bot. A mapped rank replaces the list's only when it is higher, and
// then the shitlist is weighed again against it. Example: patterns give 20, Shaman maps to 70; a
// shitlist pattern written at rank 60 stops counting, while one written at 80 still does. Safelist
// keeps the list's value.
Standing Keeper::StandingOf(const QByteArray& account, QByteArray* from) const {
  Standing standing = list_->StandingOf(account);
  // An entry of its own decides alone; patterns weigh against the mapping.
  if (config_.ClanRanks.Empty() || clan_->tag.isEmpty() || IsPattern(account) || list_->Find(account)) {
    return standing;
  }
  const ClanState::Member* member = clan_->Find(account);
  if (!member || IsSelf(account)) return standing;
  const int mapped = config_.ClanRanks.For(member->rank);
  // An unmapped clan rank gives -1, which is never above a list rank, so the list's standing
  // stands.
  if (mapped <= standing.Rank) return standing;
  standing.Rank = mapped;
  if (from) *from = "clan rank " + ClanRankWord(member->rank);
  // A shitlist pattern counts only against a rank below its author's, this one too.
  standing.Shitlist = false;
  standing.ShitlistedBy = nullptr;
  // With no entry of its own, Matching yields only patterns, in list order, so the first
  // qualifying one becomes ShitlistedBy.
  for (const Entry* entry : list_->Matching(account)) {
    if (!entry->Shitlist || entry->AuthorRank <= mapped) continue;
    standing.Shitlist = true;
    standing.ShitlistedBy = entry;
    break;
  }
  return standing;
}

// The whole clan state is wiped before the new tag and rank are set, so no roster from an earlier
// clan lingers. The roster is asked for only when the bot is in a clan.
Output Keeper::ClanInfo(const QByteArray& Tag, qint32 Rank) {
  Output out;
  clan_->Forget();
  clan_->tag = Tag;
  clan_->selfRank = Rank;
  if (!Tag.isEmpty()) out.Actions.push_back({Action::Kind::ClanMembers, {}, {}});
  return out;
}

// Clears the roster and marks it as having come; members then arrive one at a time through
// ClanMember.
Output Keeper::ClanMemberList(qint32) {
  clan_->members.clear();
  clan_->listed = true;
  return {};
}

// Put updates the rank of a member already listed under any letter case, or appends one. The bot's
// own line also updates selfRank, which gates officer commands in ClanReady.
Output Keeper::ClanMember(const QByteArray& Username, qint32 Rank) {
  if (clan_->tag.isEmpty() || Username.isEmpty()) return {};
  clan_->Put(Username, Rank);
  if (IsSelf(Username)) clan_->selfRank = Rank;
  return {};
}

// Ignored outside a clan. The bot's own removal wipes everything, so ClanReady refuses later clan
// commands.
Output Keeper::ClanMemberRemoved(const QByteArray& Username) {
  Output out;
  if (clan_->tag.isEmpty()) return out;
  // The bot itself out: it is in no clan now.
  if (IsSelf(Username)) {
    Note({}, Notice::Kind::Done, "no longer in clan " + clan_->tag, {}, out);
    clan_->Forget();
    return out;
  }
  clan_->Drop(Username);
  return out;
}

// The roster line is updated only when the bot's own account is known.
Output Keeper::ClanRankChanged(qint32 NewRank) {
  clan_->selfRank = NewRank;
  if (!state_->selfAccount.isEmpty()) clan_->Put(state_->selfAccount, NewRank);
  return {};
}

// Unknown tickets are ignored, including those dropped by ForgetClanRequests. The request is
// copied before erase because the iterator is invalid afterwards.
Output Keeper::ClanAnswer(qint64 Ticket, const QByteArray& Word, const QByteArray& Sentence) {
  Output out;
  const auto it = clan_->waiting.find(Ticket);
  if (it == clan_->waiting.end()) return out;
  const ClanState::Request request = *it;
  clan_->waiting.erase(it);
  const Asker to = Reach(request.asker);
  using What = ClanState::Request::What;
  // Only these two words count as success; any other word is a refusal.
  const bool ok = Word == "Success" || Word == "Accepted";
  const QByteArray& who = request.target;
  if (!ok) {
    QByteArray verb;
    switch (request.what) {
      case What::Invite: verb = "invite " + who; break;
      case What::Remove: verb = "remove " + who + " from the clan"; break;
      case What::Promote: verb = "promote " + who; break;
      case What::Demote: verb = "demote " + who; break;
      case What::SetMotd: verb = "set the message of the day"; break;
      case What::ReadMotd: verb = "read the message of the day"; break;
    }
    // The server's sentence, when it gives one, is passed on as it stands; otherwise the raw word
    // is shown.
    const QByteArray sentence = Sentence.isEmpty() ? "The server refused (" + Word + ")." : Sentence;
    Answer(to, "Could not " + verb + ": " + sentence, out);
    Note(to, Notice::Kind::Refused, "clan: could not " + verb + ": " + sentence, {}, out);
    return out;
  }
  switch (request.what) {
    case What::Invite:
      Answer(to, who + " joined the clan.", out);
      Note(to, Notice::Kind::Done, "clan: invited", who, out);
      break;
    // The roster changes when the server tells the clan.
    case What::Remove:
      Answer(to, who + " is out of the clan.", out);
      Note(to, Notice::Kind::Done, "clan: removed", who, out);
      break;
    case What::Promote:
    case What::Demote:
      Answer(to, who + " is " + WithArticle(request.rank) + " now.", out);
      Note(to, Notice::Kind::Done,
           (request.what == What::Promote ? "clan: promoted to " : "clan: demoted to ") + ClanRankWord(request.rank),
           who, out);
      break;
    case What::SetMotd:
      Answer(to, "The clan's message of the day is set.", out);
      Note(to, Notice::Kind::Done, "clan: message of the day set", {}, out);
      break;
    case What::ReadMotd: break;  // answered by ClanMotd
  }
  return out;
}

// The asker is read before erase, which invalidates the iterator. simplified() folds runs of
// whitespace, so a message of spaces alone counts as none.
Output Keeper::ClanMotd(qint64 Ticket, const QByteArray& Message) {
  Output out;
  const auto it = clan_->waiting.find(Ticket);
  if (it == clan_->waiting.end()) return out;
  const Asker to = Reach(it->asker);
  clan_->waiting.erase(it);
  const QByteArray text = Message.simplified();
  Answer(to, text.isEmpty() ? QByteArray("The clan has no message of the day.") : "Clan message of the day: " + text,
         out);
  return out;
}

// Each waiting request gets a Refused notice naming its target. nextTicket is not reset, so a late
// answer carrying an old ticket matches nothing.
void Keeper::ForgetClanRequests(Output& out) {
  for (const ClanState::Request& request : std::as_const(clan_->waiting)) {
    Note(request.asker, Notice::Kind::Refused, "clan: no answer came before the connection closed", request.target,
         out);
  }
  clan_->waiting.clear();
}

// Checks in order: in a clan; for officer commands, the bot's clan rank is at least Shaman; fewer
// than kMaxWaiting (32) requests waiting. Each refusal both answers the asker and files a notice.
bool Keeper::ClanReady(const Asker& asker, const QByteArray& verb, bool officer, Output& out) {
  const auto refuse = [&](const QByteArray& why) {
    Answer(asker, why, out);
    Note(asker, Notice::Kind::Refused, verb + ": " + why, {}, out);
    return false;
  };
  if (clan_->tag.isEmpty()) return refuse("I am not in a clan.");
  // The server lets only shamans and the chieftain invite, remove, change ranks and set the message.
  if (officer && clan_->selfRank < kShaman) {
    return refuse("My clan rank (" + ClanRankWord(clan_->selfRank) + ") is too low for " + verb + ".");
  }
  if (qsizetype(clan_->waiting.size()) >= ClanState::kMaxWaiting) {
    return refuse("Too many clan requests are waiting for the server; try again shortly.");
  }
  return true;
}

// The ticket goes on the action and keys the waiting request, so the server's answer can be
// matched back to its asker. The request's rank is copied from action.ClanRank, which only rank
// changes set.
void Keeper::ClanRequest(const Asker& asker, Action action, int what, const QByteArray& target, Output& out) {
  const qint64 ticket = clan_->nextTicket++;
  action.Ticket = ticket;
  clan_->waiting.insert(ticket, {ClanState::Request::What(what), asker, target, action.ClanRank});
  out.Actions.push_back(std::move(action));
}

// Groups members by clan rank, from Chieftain down, and packs the groups into lines of up to 180
// bytes after a header line. The owner gets up to 100 lines, chat up to 4, and "and more." follows
// when lines were left out.
void Keeper::ListMembers(const Asker& asker, Output& out) {
  if (!ClanReady(asker, "members", false, out)) return;
  if (!clan_->listed) return Answer(asker, "The clan's members have not come from the server yet.", out);
  // The owner's view takes every line; chat takes a few.
  const qsizetype maxLines = asker.via == Asker::Via::Owner ? 100 : 4;
  constexpr qsizetype kLineLength = 180;
  std::vector<QByteArray> lines{"Clan " + clan_->tag + ": " + Number(qsizetype(clan_->members.size())) + " members."};
  for (int rank = kChieftain; rank >= kInitiate; --rank) {
    QByteArray names;
    for (const ClanState::Member& m : clan_->members) {
      if (m.rank != rank) continue;
      names += (names.isEmpty() ? "" : ", ") + m.name;
    }
    if (names.isEmpty()) continue;
    const QByteArray part = ClanRankWord(rank) + ": " + names + ".";
    // A group joins the current line when the line, a space and the group fit in 180 bytes;
    // otherwise it starts a line of its own, which may itself be longer.
    if (lines.back().size() + 1 + part.size() <= kLineLength) {
      lines.back() += ' ' + part;
    } else {
      lines.push_back(part);
    }
  }
  for (qsizetype i = 0; i < qsizetype(lines.size()) && i < maxLines; ++i) {
    QByteArray line = lines[i];
    // A line no chat takes whole is cut where chat takes it.
    if (asker.via != Asker::Via::Owner && line.size() > kLineLength) line = line.left(kLineLength - 3) + "...";
    Answer(asker, line, out);
  }
  if (qsizetype(lines.size()) > maxLines) Answer(asker, "and more.", out);
}

// Reading needs no officer rank from the bot. Setting checks the asker's rank, then the length,
// then ClanReady, so a low-ranked asker is told about their rank even when the bot is in no clan.
void Keeper::Motd(const Asker& asker, const QByteArray& args, Output& out) {
  if (args.isEmpty()) {
    if (!ClanReady(asker, "motd", false, out)) return;
    return ClanRequest(asker, {Action::Kind::ClanReadMotd, {}, {}}, int(ClanState::Request::What::ReadMotd), {}, out);
  }
  if (asker.Rank < kMotdSetRank) {
    Answer(asker, "You need rank " + Number(kMotdSetRank) + " to set the message of the day.", out);
    Note(asker, Notice::Kind::Refused, "motd: rank " + Number(asker.Rank) + " is too low to set it", {}, out);
    return;
  }
  if (args.size() > kMaxMotd) return Answer(asker, "That message is too long.", out);
  if (!ClanReady(asker, "motd", true, out)) return;
  ClanRequest(asker, {Action::Kind::ClanSetMotd, args, {}}, int(ClanState::Request::What::SetMotd), {}, out);
}

// If the roster has not come yet, Find returns null and the invite is sent anyway. The target is
// the account form of the name.
void Keeper::Invite(const Asker& asker, const QByteArray& args, Output& out) {
  const QByteArray name = FirstWord(args);
  const QByteArray account = AccountOf(name);
  if (!ValidName(name) || !ValidName(account) || IsPattern(account)) return Answer(asker, "Usage: invite NAME", out);
  if (!ClanReady(asker, "invite", true, out)) return;
  if (const ClanState::Member* member = clan_->Find(account)) {
    return Answer(asker, member->name + " is already in the clan.", out);
  }
  ClanRequest(asker, {Action::Kind::ClanInvite, {}, account}, int(ClanState::Request::What::Invite), account, out);
}

// The new clan rank is one step up or down. Checks run in order: usage, ClanReady, not the bot
// itself, roster known, member found, a lower rank exists, MayActOn, the asker's clan rank, then
// the bot's. Example: with the bot a Shaman (3), a Peon can be made a Grunt (2), but a Grunt
// cannot be made a Shaman, because 3 is not below 3.
void Keeper::ChangeClanRank(const Asker& asker, const QByteArray& args, bool up, Output& out) {
  const QByteArray verb = up ? "promote" : "demote";
  const QByteArray name = FirstWord(args);
  const QByteArray account = AccountOf(name);
  if (!ValidName(name) || !ValidName(account) || IsPattern(account)) {
    return Answer(asker, "Usage: " + verb + " NAME", out);
  }
  if (!ClanReady(asker, verb, true, out)) return;
  if (IsSelf(account)) return Answer(asker, "I will not change my own clan rank.", out);
  if (!clan_->listed) return Answer(asker, "The clan's members have not come from the server yet.", out);
  const ClanState::Member* member = clan_->Find(account);
  if (!member) return Answer(asker, name + " is not in the clan.", out);
  const QByteArray who = member->name;
  const int rank = member->rank;
  const int to = up ? rank + 1 : rank - 1;
  const auto refuse = [&](const QByteArray& why) {
    Answer(asker, why, out);
    Note(asker, Notice::Kind::Refused, verb + ": " + why, who, out);
  };
  // Peons and Initiates are both refused a demotion.
  if (!up && rank <= kPeon) return refuse(who + " is " + WithArticle(rank) + ": there is no lower rank to give.");
  // Neither the asker nor the bot moves a member at or above their own clan rank.
  if (!MayActOn(asker, account, out)) return;
  // mine is null for the owner and for an asker not on the roster, so both clan-rank checks on the
  // asker are skipped.
  const ClanState::Member* mine = asker.via == Asker::Via::Owner ? nullptr : clan_->Find(AccountOf(asker.Name));
  if (mine && rank >= mine->rank) {
    return refuse("You cannot " + verb + " " + who + ": clan rank " + ClanRankWord(rank) + " is not below yours.");
  }
  if (mine && up && to >= mine->rank) {
    return refuse("You cannot make " + who + " " + WithArticle(to) + ": it is not below your clan rank.");
  }
  if (rank >= clan_->selfRank) {
    return refuse("I cannot " + verb + " " + who + ": clan rank " + ClanRankWord(rank) + " is not below mine.");
  }
  // The server gives only ranks below the giver's own.
  if (up && to >= clan_->selfRank) {
    return refuse("I cannot make " + who + " " + WithArticle(to) + ": the server gives only ranks below mine (" +
                  ClanRankWord(clan_->selfRank) + ").");
  }
  // The action names the member as the roster spells the name, not as the asker typed it.
  Action action{Action::Kind::ClanRank, {}, who};
  action.ClanRank = to;
  ClanRequest(asker, action, int(up ? ClanState::Request::What::Promote : ClanState::Request::What::Demote), who, out);
}

// The same checks as a rank change, without the step: the member must stand below the asker's clan
// rank (when the asker is listed) and below the bot's.
void Keeper::ClanKick(const Asker& asker, const QByteArray& args, Output& out) {
  const QByteArray name = FirstWord(args);
  const QByteArray account = AccountOf(name);
  if (!ValidName(name) || !ValidName(account) || IsPattern(account)) {
    return Answer(asker, "Usage: clankick NAME", out);
  }
  if (!ClanReady(asker, "clankick", true, out)) return;
  if (IsSelf(account)) return Answer(asker, "I will not remove myself.", out);
  if (!clan_->listed) return Answer(asker, "The clan's members have not come from the server yet.", out);
  const ClanState::Member* member = clan_->Find(account);
  if (!member) return Answer(asker, name + " is not in the clan.", out);
  const QByteArray who = member->name;
  const int rank = member->rank;
  const auto refuse = [&](const QByteArray& why) {
    Answer(asker, why, out);
    Note(asker, Notice::Kind::Refused, "clankick: " + why, who, out);
  };
  if (!MayActOn(asker, account, out)) return;
  const ClanState::Member* mine = asker.via == Asker::Via::Owner ? nullptr : clan_->Find(AccountOf(asker.Name));
  if (mine && rank >= mine->rank) {
    return refuse("You cannot remove " + who + ": clan rank " + ClanRankWord(rank) + " is not below yours.");
  }
  if (rank >= clan_->selfRank) {
    return refuse("I cannot remove " + who + ": clan rank " + ClanRankWord(rank) + " is not below mine.");
  }
  ClanRequest(asker, {Action::Kind::ClanRemove, {}, who}, int(ClanState::Request::What::Remove), who, out);
}

}  // namespace keeper

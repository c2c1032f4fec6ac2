// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/event_records.h"

namespace scripting {

// Keys are the field names scripts see; integers go into the map as int variants.
QVariantMap friendRecord(const Friend& f) {
  return {{QStringLiteral("account"), f.account},
          {QStringLiteral("location"), f.location},
          {QStringLiteral("status"), f.status},
          {QStringLiteral("product"), f.product},
          {QStringLiteral("locationName"), f.locationName},
          {QStringLiteral("locationId"), f.locationId},
          {QStringLiteral("statusBits"), f.statusBits}};
}

QVariantMap memberRecord(const ClanMember& member) {
  return {{QStringLiteral("name"), member.name},
          {QStringLiteral("rank"), member.rank},
          {QStringLiteral("rankWord"), member.rankWord},
          {QStringLiteral("status"), member.status},
          {QStringLiteral("statusWord"), member.statusWord},
          {QStringLiteral("location"), member.location}};
}

// An empty tag is read as "no clan", so a clan reported with an empty tag also gives none.
std::optional<QVariantMap> clanRecord(const BotState& state) {
  if (state.clanTag.isEmpty()) return std::nullopt;
  return QVariantMap{{QStringLiteral("tag"), state.clanTag},
                     {QStringLiteral("rank"), state.clanRank},
                     {QStringLiteral("rankWord"), state.clanRankWord},
                     {QStringLiteral("motd"), state.clanMotd}};
}

std::optional<QVariantMap> eventRecord(const BotEvent& event) {
  // The first argument is the event's kind word; value(0) gives an empty string when there are no
  // arguments.
  const QString kind = event.args.value(0);
  // A friend event without a friend entry falls through the later checks and gives none.
  if (event.name == u"friend" && event.friendEntry) {
    QVariantMap record = friendRecord(*event.friendEntry);
    record.insert(QStringLiteral("kind"), kind);
    // The entry is numbers[0], and 0 when missing. oldEntry, from numbers[1], is set only for
    // "moved".
    record.insert(QStringLiteral("entry"), event.numbers.value(0));
    if (kind == u"moved") record.insert(QStringLiteral("oldEntry"), event.numbers.value(1));
    return record;
  }
  if (event.name == u"clanMember" && event.member) {
    QVariantMap record = memberRecord(*event.member);
    record.insert(QStringLiteral("kind"), kind);
    // -1 stands for a missing old rank or status.
    record.insert(QStringLiteral("oldRank"), event.numbers.value(0, -1));
    record.insert(QStringLiteral("oldStatus"), event.numbers.value(1, -1));
    // changedBy, from args[1], is added only when the kind is "rank".
    if (kind == u"rank") record.insert(QStringLiteral("changedBy"), event.args.value(1));
    return record;
  }
  if (event.name == u"clanInvitation") {
    // The id is numbers[0], and founding is true when numbers[1] is nonzero. invited is every
    // argument from index 3: args [tag, name, inviter, a, b] give invited [a, b].
    return QVariantMap{{QStringLiteral("id"), event.numbers.value(0)},
                       {QStringLiteral("tag"), event.args.value(0)},
                       {QStringLiteral("clanName"), event.args.value(1)},
                       {QStringLiteral("inviter"), event.args.value(2)},
                       {QStringLiteral("founding"), event.numbers.value(1) != 0},
                       {QStringLiteral("invited"), QStringList(event.args.mid(3))}};
  }
  return std::nullopt;
}

}  // namespace scripting

// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/channel_life.h"

#include <iterator>

namespace simulation {

namespace {

// A realm character's statstring: product, realm, name, then 33 bytes of which
// the class, the level, the flags and the title are read.
QByteArray diablo2Character(const char* product, const char* realm, const char* name, quint8 cls, quint8 level,
                            quint8 flags, quint8 acts) {
  // Starts from 33 bytes of 0xFF and overwrites four of them. For acts = 2, byte 27 becomes 0xE7 |
  // 0x10 = 0xF7. The product and the realm are joined with no separator between them.
  QByteArray data(33, '\xFF');
  data[13] = char(cls);
  data[25] = char(level);
  data[26] = char(flags);
  data[27] = char(0xE7 | (acts << 3));
  return QByteArray(product) + realm + ',' + name + ',' + data;
}

// User flag bits. Only kSquelched is switched on and off by next(); the other two bits are only
// ever a member's ownFlags.
constexpr quint32 kService = 0x01;
constexpr quint32 kOperator = 0x02;
constexpr quint32 kSquelched = 0x20;

const char* const kTalk[] = {
    "anyone up for a 2v2 later?",
    "gg all, that was close",
    "brb, making tea",
    "how do I change my home channel?",
    "busy in here tonight",
    "welcome back!",
    "who is hosting the next game?",
    "nice, the ladder reset went fine",
    "lol",
    "that map is way too big for four players",
    "is the realm slow for anyone else?",
    "anyone trading runes?",
    "just got back from work, what did I miss?",
    "the tournament starts at eight",
    "I still think the old patch was better",
    "need one more for a game, any takers?",
    "good morning from the other side of the world",
    "hello everyone",
    "see https://example.com/ for the map pack",
    "that was my best game this week",
};

const char* const kEmote[] = {
    "waves",
    "stretches and yawns",
    "is away for five minutes",
    "cheers for the winners",
    "shuffles the cards",
    "hands out cookies",
};

// next() returns these with "{bot}" left in place and toOneBot set; only answerTo replaces "{bot}"
// itself.
const char* const kWhisper[] = {
    "psst {bot}, want to join my game later?",
    "hi {bot}, got a minute?",
    "{bot}, your bot looks great",
};

const char* const kAnswer[] = {
    "hi {bot}!",
    "hey {bot}, good to see you",
    "{bot}: sure, why not",
    "{bot}, ask me again after this game",
};

struct Profile {
  const char* sex;
  const char* location;
  const char* description;
};

// Indexed by a member's position modulo four, so members 0 and 4 share the first profile. An empty
// sex is returned as empty text.
const Profile kProfiles[] = {
    {"female", "Northfield", "Channel operator. Be nice, have fun."},
    {"", "Harbor Town", "Plays on weekends. Likes long games on big maps."},
    {"", "Somewhere warm", "Collector of rare icons."},
    {"male", "The mountains", "Ladder player, ask me about build orders."},
};

}  // namespace

// Sixteen members in a fixed order, which present() and every random pick follow. The first twelve
// start in the channel and the last four start away. The flags each member starts with are also
// its ownFlags.
ChannelLife::ChannelLife(quint32 seed) : random(seed) {
  const auto add = [this](const char* name, quint32 flags, quint32 ping, const QByteArray& statstring, bool present) {
    members.append({{name, flags, ping, statstring}, present, flags});
  };
  add("Brisa", kOperator, 31, "PXES 2001 9 340 0 0 0 0 0 PXES", true);
  add("ServiceDesk", kService, 12, "TAHC", true);
  add("Aldric", 0, 47, "RATS 1520 0 12 0 0 0 0 0 RATS", true);
  add("Kestrel", 0, 110, "3RAW 2H3W 17", true);
  add("Corvin", 0, 63, diablo2Character("PX2D", "Azure", "Corvin", 4, 71, 0x20, 2), true);
  add("Fennel", 0, 88, "NB2W 0 0 25 0 0 0 0 0 NB2W", true);
  add("Isolde", 0, 54, diablo2Character("VD2D", "Azure", "Isolde", 1, 38, 0, 1), true);
  add("Halvard", kSquelched, 250, "LTRD 24 2 0 85 30 60 70 5120 0", true);
  add("Jory", 0, 70, "RTSJ 0 0 3 0 0 0 0 0 RTSJ", true);
  add("Mirth", 0, 95, "PXES 0 0 87 0 0 0 0 0 PXES", true);
  add("Lumen", 0, 140, "RHSS 0 0 0 0 0 0 0 0 RHSS", true);
  add("Nyx", 0, 33, "3RAW 4N3W 42", true);
  add("Dune", 0, 77, "RHSD 5 0 2 20 40 25 20 310 0", false);
  add("EmberFox", 0, 120, "RATS 0 0 5 0 0 0 0 0 RATS", false);
  add("Glimmer", 0, 58, diablo2Character("PX2D", "Azure", "Glimmer", 7, 12, 0x24, 0), false);
  add("Tobin", 0, 66, "PXES 1710 3 120 0 0 0 0 0 PXES", false);
}

// Positions into members, not names. next() picks from these lists and then indexes members with
// them.
QList<int> ChannelLife::indexes(bool present) const {
  QList<int> found;
  for (int i = 0; i < members.size(); ++i) {
    if (members[i].present == present) found.append(i);
  }
  return found;
}

QList<SimUser> ChannelLife::present() const {
  QList<SimUser> users;
  for (const Member& m : members) {
    if (m.present) users.append(m.user);
  }
  return users;
}

bool ChannelLife::isPresent(const QByteArray& name) const {
  for (const Member& m : members) {
    if (m.present && m.user.name.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

std::optional<SimUser> ChannelLife::presentUser(const QByteArray& name) const {
  for (const Member& m : members) {
    if (m.present && m.user.name.compare(name, Qt::CaseInsensitive) == 0) return m.user;
  }
  return std::nullopt;
}

// Unlike isPresent, this also matches members who are away.
bool ChannelLife::isMember(const QByteArray& name) const {
  for (const Member& m : members) {
    if (m.user.name.compare(name, Qt::CaseInsensitive) == 0) return true;
  }
  return false;
}

// Only the first present match is taken out. Its flags stay as they are until a later join
// restores ownFlags.
bool ChannelLife::remove(const QByteArray& name) {
  for (Member& m : members) {
    if (!m.present || m.user.name.compare(name, Qt::CaseInsensitive) != 0) continue;
    m.present = false;
    return true;
  }
  return false;
}

// pick(count) draws from 0..count-1, and count is always the array's own size here.
QByteArray ChannelLife::line(const char* const* lines, int count) { return lines[pick(count)]; }

// Each call draws the roll first and then one member, so the same seed replays the same sequence
// of events.
Happening ChannelLife::next() {
  const QList<int> here = indexes(true);
  const QList<int> away = indexes(false);
  const int roll = pick(100);
  // A roll of 0..9 brings back a random away member with its usual flags restored. The statstring
  // is sent as the event's text.
  if (roll < 10 && !away.isEmpty()) {
    Member& m = members[away[pick(int(away.size()))]];
    m.present = true;
    m.user.flags = m.ownFlags;
    return {event::Join, m.user, m.user.statstring};
  }
  if (here.isEmpty()) return {event::Info, {}, "The channel is quiet."};
  Member& m = members[here[pick(int(here.size()))]];
  // A roll of 10..17 makes a user leave only if more than eight are present and the user has no
  // own flags, so operators, services and squelched members never leave this way. Any roll under
  // 18 that neither joined nor left falls through to the flag change.
  if (roll < 18 && here.size() > 8 && m.ownFlags == 0) {
    m.present = false;
    return {event::Leave, m.user, {}};
  }
  if (roll < 24) {
    // Squelched for a while, or back to its usual flags.
    m.user.flags = m.user.flags == m.ownFlags ? m.ownFlags | kSquelched : m.ownFlags;
    return {event::Flags, m.user, m.user.statstring};
  }
  if (roll < 30) return {event::Whisper, m.user, line(kWhisper, int(std::size(kWhisper))), true};
  if (roll < 40) return {event::Emote, m.user, line(kEmote, int(std::size(kEmote)))};
  return {event::Talk, m.user, line(kTalk, int(std::size(kTalk)))};
}

// Answers for the first present member, in list order, who is whispered to or whose name appears
// anywhere in the line, case-insensitively. A name inside a longer word also matches, so "nyx"
// matches in "nyxes". Members with an empty name are skipped, because an empty name is contained
// in every line.
std::optional<Happening> ChannelLife::answerTo(const QByteArray& botName, const QByteArray& said,
                                               const QByteArray& to) {
  for (const Member& m : members) {
    if (!m.present || m.user.name.isEmpty()) continue;
    const bool whisperedTo = to.compare(m.user.name, Qt::CaseInsensitive) == 0;
    if (!whisperedTo && !said.toLower().contains(m.user.name.toLower())) continue;
    QByteArray text = line(kAnswer, int(std::size(kAnswer)));
    text.replace("{bot}", botName);
    return Happening{whisperedTo ? event::Whisper : event::Talk, m.user, text, whisperedTo};
  }
  return std::nullopt;
}

// Once anything has been written for an account, every key reads from what was written: keys it
// never wrote come back empty and its built-in profile is no longer used. Otherwise the member's
// index picks a built-in profile (Corvin, at index 4, gets the first), and an unknown account gets
// empty values. Keys compare in lower case.
QList<QByteArray> ChannelLife::profile(const QByteArray& account, const QList<QByteArray>& keys) const {
  QList<QByteArray> values;
  const auto own = written.constFind(account.toLower());
  int index = -1;
  for (int i = 0; i < members.size(); ++i) {
    if (members[i].user.name.compare(account, Qt::CaseInsensitive) == 0) index = i;
  }
  for (const QByteArray& key : keys) {
    if (own != written.constEnd()) {
      values.append(own->value(key.toLower()));
      continue;
    }
    const Profile& p = kProfiles[index < 0 ? 0 : index % int(std::size(kProfiles))];
    const QByteArray k = key.toLower();
    values.append(index < 0                     ? QByteArray()
                  : k == "profile\\sex"         ? QByteArray(p.sex)
                  : k == "profile\\location"    ? QByteArray(p.location)
                  : k == "profile\\description" ? QByteArray(p.description)
                                                : QByteArray());
  }
  return values;
}

// Keys are stored in lower case, and pairs beyond the shorter of the two lists are dropped. Even
// an empty call creates the account's entry, which from then on hides its built-in profile.
void ChannelLife::writeProfile(const QByteArray& account, const QList<QByteArray>& keys,
                               const QList<QByteArray>& values) {
  QHash<QByteArray, QByteArray>& own = written[account.toLower()];
  for (qsizetype i = 0; i < keys.size() && i < values.size(); ++i) own[keys[i].toLower()] = values[i];
}

}  // namespace simulation

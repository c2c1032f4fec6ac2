// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QRandomGenerator>

#include <optional>

namespace simulation {

// Chat event IDs (packet 0x0F) the simulated server sends.
namespace event {
inline constexpr quint32 ShowUser = 0x01;
inline constexpr quint32 Join = 0x02;
inline constexpr quint32 Leave = 0x03;
inline constexpr quint32 Whisper = 0x04;
inline constexpr quint32 Talk = 0x05;
inline constexpr quint32 Channel = 0x07;
inline constexpr quint32 Flags = 0x09;
inline constexpr quint32 WhisperSent = 0x0A;
inline constexpr quint32 Info = 0x12;
inline constexpr quint32 Error = 0x13;
inline constexpr quint32 Emote = 0x17;
}  // namespace event

// A simulated user: name, user flags (0x01 service, 0x02 operator, 0x20
// squelched), ping and the statstring of the product it is on.
struct SimUser {
  QByteArray name;
  quint32 flags = 0;
  quint32 ping = 0;
  QByteArray statstring;
};

// Something that happens in the channel: one chat event. A whisper is for one
// bot only; "{bot}" in its text stands for that bot's name.
struct Happening {
  quint32 eventId = 0;
  SimUser user;
  QByteArray text;
  bool toOneBot = false;
};

// The life of a busy channel: users of every product with real statstrings,
// who talk, emote, whisper, come and go and change flags. Chance decides what
// happens next; the same seed gives the same channel.
class ChannelLife {
public:
  explicit ChannelLife(quint32 seed = 1);

  // The users in the channel now, in the order a joining bot is shown them.
  QList<SimUser> present() const;
  // The next thing that happens; the channel changes with it (a join adds the user).
  Happening next();
  // A user's answer when a bot's line names them or is whispered to them.
  std::optional<Happening> answerTo(const QByteArray& botName, const QByteArray& line, const QByteArray& to = {});
  bool isPresent(const QByteArray& name) const;
  // A present user, by name (any case).
  std::optional<SimUser> presentUser(const QByteArray& name) const;
  // Whether the name is one of the channel's users, here or away.
  bool isMember(const QByteArray& name) const;
  // A present user is taken out of the channel (kicked or banned); false when
  // not present. Chance may bring them back later.
  bool remove(const QByteArray& name);

  // An account's profile keys; what a bot writes for its own account is kept.
  QList<QByteArray> profile(const QByteArray& account, const QList<QByteArray>& keys) const;
  void writeProfile(const QByteArray& account, const QList<QByteArray>& keys, const QList<QByteArray>& values);

private:
  struct Member {
    SimUser user;
    bool present = false;
    quint32 ownFlags = 0;  // the flags it has when nothing is going on
  };
  int pick(int size) { return int(random.bounded(size)); }
  QList<int> indexes(bool present) const;
  QByteArray line(const char* const* lines, int count);

  QRandomGenerator random;
  QList<Member> members;
  QHash<QByteArray, QHash<QByteArray, QByteArray>> written;  // account (lower case) -> key -> value
};

}  // namespace simulation

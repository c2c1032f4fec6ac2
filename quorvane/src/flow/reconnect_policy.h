// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <functional>

namespace quorvane {

// Whether and when to connect again after a logon failed or a connection in
// chat was lost. Passing failures back off: 10 seconds, doubling with each try
// up to 5 minutes, each wait shifted by up to 20 % either way at random so that
// many bots dropped together do not return together. The back-off starts over
// once the bot has stayed in chat for a minute. A permanent refusal (a wrong
// password, a refused CD-key or version, ...) is never retried; a CD-key in use
// waits the longest delay, for the other session to end.
//
// Times are milliseconds on one monotonic clock, supplied by the caller.
class ReconnectPolicy {
public:
  static constexpr qint64 FirstDelay = 10'000;
  static constexpr qint64 LongestDelay = 300'000;
  static constexpr qint64 SettledInChat = 60'000;
  static constexpr double Jitter = 0.2;

  // Uniform in [0, 1).
  using UnitRandom = std::function<double()>;

  struct Decision {
    bool retry = false;
    qint64 delay = 0;  // milliseconds until the next Connect, when retrying
  };

  // Without a source of its own the policy draws from Qt's global generator.
  explicit ReconnectPolicy(UnitRandom random = {});

  // True for the reason words that trying again cannot change.
  static bool isPermanent(const QByteArray& reason);

  // A logon ended short of chat with this reason word. realmCharacterMissing:
  // the bot logs on to a Diablo II realm without naming a character, which no
  // realm takes; no try can then reach chat, whatever failed this time.
  Decision logonFailed(const QByteArray& reason, bool realmCharacterMissing = false);
  // The connection was lost after the logon reached chat.
  Decision connectionLost(qint64 now);
  // The logon reached chat at `now`.
  void reachedChat(qint64 now);
  // The host connected or disconnected by itself: the back-off starts over.
  void reset();

  // Tries backed off since the last start-over.
  int tries() const { return m_tries; }

private:
  Decision backOff();
  Decision retryAfter(qint64 nominal);

  UnitRandom m_random;
  int m_tries = 0;
  bool m_inChat = false;
  qint64 m_chatSince = 0;
};

}  // namespace quorvane

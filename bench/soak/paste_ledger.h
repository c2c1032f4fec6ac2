// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QHash>

#include <functional>

namespace soak {

// Every pasted line from the moment its bot queues it: whether the component
// wrote it to a connection (QueuedLineSent), and whether the server got it.
// A line written to a connection that then dropped, and never received, was in
// flight: TCP cannot save it. A line never written that no longer waits (the
// bot's queue is empty, or a later line of the bot was written) is lost.
class PasteLedger {
public:
  struct Counts {
    int queued = 0;
    int received = 0;  // reached the server, once or more
    int inFlight = 0;
    int lost = 0;
    int waiting = 0;     // still queued, or written on a connection still open
    int duplicated = 0;  // received more than once
  };
  // What the ledger needs to know of a bot now.
  struct BotNow {
    quint64 connection = 0;  // its current connection's number
    int waiting = 0;         // lines in its send queue
  };
  using BotLookup = std::function<BotNow(int bot)>;

  // The text of one pasted line: unique by bot, period and line.
  static QByteArray lineText(int bot, int period, int line);

  void queued(int bot, int period, const QByteArray& text);
  // Lines the ledger does not know (the keeper's, the logon's) are left out.
  void written(int bot, const QByteArray& text, quint64 connection);
  void received(const QByteArray& text);

  // The lines of one period, or of all when `period` is 0.
  Counts counts(int period, const BotLookup& bots) const;

private:
  struct Line {
    int bot;
    int period;
    int order;  // among the bot's lines, as queued
    bool written = false;
    quint64 connection = 0;
    int received = 0;
  };
  QHash<QByteArray, Line> m_lines;
  QHash<int, int> m_queuedPerBot;
  QHash<int, int> m_lastWrittenPerBot;  // the order of the bot's last line written
};

}  // namespace soak

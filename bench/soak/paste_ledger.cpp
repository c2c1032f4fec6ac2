// SPDX-License-Identifier: GPL-3.0-or-later
#include "paste_ledger.h"

#include <algorithm>

namespace soak {

QByteArray PasteLedger::lineText(int bot, int period, int line) {
  return QByteArrayLiteral("paste b") + QByteArray::number(bot) + " p" + QByteArray::number(period) + " l" +
         QByteArray::number(line).rightJustified(2, '0');
}

void PasteLedger::queued(int bot, int period, const QByteArray& text) {
  // order counts each bot's lines across all periods from 0. A repeated text replaces its earlier
  // entry.
  m_lines.insert(text, Line{bot, period, m_queuedPerBot[bot]++});
}

void PasteLedger::written(int bot, const QByteArray& text, quint64 connection) {
  const auto found = m_lines.find(text);
  // A text the ledger never queued, or one queued by another bot, is ignored.
  if (found == m_lines.end() || found->bot != bot) return;
  found->written = true;
  found->connection = connection;
  int& last = m_lastWrittenPerBot[bot];
  last = std::max(last, found->order);
}

void PasteLedger::received(const QByteArray& text) {
  const auto found = m_lines.find(text);
  if (found != m_lines.end()) ++found->received;
}

PasteLedger::Counts PasteLedger::counts(int period, const BotLookup& bots) const {
  Counts c;
  for (const Line& line : m_lines) {
    if (period != 0 && line.period != period) continue;
    ++c.queued;
    const BotNow bot = bots(line.bot);
    if (line.received > 0) {
      ++c.received;
      if (line.received > 1) ++c.duplicated;
    } else if (line.written) {
      // A line written but not received is in flight once the bot's connection number has moved
      // on. While that connection is still the current one, the line is waiting.
      ++(line.connection != bot.connection ? c.inFlight : c.waiting);
    } else {
      // An unwritten line is lost if a later line of its bot was written, or if the bot's queue is
      // empty. For example, order 4 is lost once order 6 was written.
      const bool passed = m_lastWrittenPerBot.value(line.bot, -1) > line.order;
      ++(passed || bot.waiting == 0 ? c.lost : c.waiting);
    }
  }
  return c;
}

}  // namespace soak

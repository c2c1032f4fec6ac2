// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

namespace simulation {

// How the open-source chat server counts one connection's chat packets with its
// default settings: every packet (0x0E, slash commands and "/join" included)
// costs one unit per started 40 bytes, stamped with the whole second it arrives
// in; the packets of the last 5 seconds are kept; when they reach 5 units the
// line is dropped with a warning, and at 7 the connection is closed. A line over
// 200 bytes is refused without being counted.
class FloodQuota {
public:
  enum class Verdict { Said, Warned, Disconnected, TooLong };

  Verdict receive(qint64 ms, const QByteArray& text);

  static const QByteArray QuotaWarning;   // "Your message quota has been exceeded!"
  static const QByteArray LengthWarning;  // "Your line length quota has been exceeded!"

private:
  QList<QPair<qint64, int>> m_kept;  // (second, units), oldest first
  int m_units = 0;
};

}  // namespace simulation

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace soak {

// What a soak run does; the defaults are the full run.
struct SoakOptions {
  int bots = 200;
  int servers = 8;
  double minutes = 15;        // of periods, after every bot first reached its channel
  int periodS = 180;          // one chat server restart each
  int spacingMs = 1500;       // the logon pacer's spacing
  int refuseS = 10;           // the restarted chat servers refuse connections this long
  int floodS = 20;            // the talk flood, once the bots are back
  int killEveryS = 300;       // one chat connection in ten killed; 0: never
  int changeEveryS = 5;       // another writer changes the users database; 0: never
  int pasteLeadS = 2;         // the paste is queued this long before the drop
  int floodPerSecond = 2000;  // talk events a second, over all bots
  quint32 seed = 1;           // the kills' choice
  // The users database the keepers share: a postgresql:// address (a database
  // that holds no other program's tables; the keepers need a connection each),
  // or a file; empty: a temporary SQLite file.
  QString users;

  int periods() const;
};

// The options, or nothing with *error set (an unknown option, a value that is
// no number or out of range, a schedule that does not fit in a period).
std::optional<SoakOptions> parseOptions(const QStringList& arguments, QByteArray* error);

extern const char* const kUsage;

}  // namespace soak

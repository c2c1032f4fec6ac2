// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The real main window on fake sockets, with a fixed clock, and readers that
// turn the chat view and the user list into plain values for comparison.

#include "client/chat_line.h"
#include "client/mainfrm.h"
#include "kit/fake_socket.h"
#include "kit/printers.h"

#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTemporaryDir>
#include <QTime>

#include <deque>
#include <memory>
#include <ostream>

namespace dravel {
inline void PrintTo(const ChatRun& run, std::ostream* os) {
  *os << "{0x" << std::hex << run.colour << std::dec << ", \"" << run.text.toStdString() << "\"}";
}
}  // namespace dravel

namespace clientkit {

using dravel::ChatLine;
using dravel::ChatRun;

inline const QTime kNow(13, 5, 9);
inline const QString kStamp = QStringLiteral("[13:05:09] ");

// Adjacent runs of one colour read as one run, as the view cannot tell them apart.
ChatLine merged(const QList<ChatLine>& lines);
// The chat view's text as runs; each line break reads as CR LF.
ChatLine viewRuns(const QTextEdit& view);
// The history as one list of runs, merged like the view.
ChatLine historyRuns(const dravel::BotData& bot);
// The history's text, every line ending in CR LF.
QString historyText(const dravel::BotData& bot);

struct ListEntry {
  QString text;
  int icon = 0;  // image number, 0 when the entry's icon is none of the list's images
  bool operator==(const ListEntry&) const = default;
};
inline void PrintTo(const ListEntry& e, std::ostream* os) { *os << e.text.toStdString() << "#" << e.icon; }
QList<ListEntry> listed(const dravel::Mainfrm& w);

struct ClientTest : ::testing::Test {
  QTemporaryDir dir;
  std::deque<kit::FakeNet> nets;  // element i serves conn[i]
  std::unique_ptr<dravel::Mainfrm> w;

  QString iniPath() const { return dir.filePath(QStringLiteral("Config.ini")); }
  void writeIni(const QByteArray& text);
  QByteArray readIni() const;
  // Opens the window (start-up loads and saves section "1") on fake sockets,
  // or with realSockets on the component's own TCP sockets. Its data folder
  // (users.db, logs, scripts) is `dir`.
  void open(bool realSockets = false);
  Quorvane& conn(int bot) { return *w->conn[bot - 1]; }
  ChatLine view() const { return viewRuns(*w->RTBc); }
};

}  // namespace clientkit

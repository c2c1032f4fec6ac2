// SPDX-License-Identifier: GPL-3.0-or-later
#include "client_fixture.h"

#include <quorvane/message_box.h>

#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>

namespace clientkit {

namespace {

// Packs the colour as red in the low byte, then green, then blue: red 0x12, green 0x34, blue 0x56
// give 0x563412.
dravel::Colour colourOf(const QColor& c) {
  return quint32(c.red()) | quint32(c.green()) << 8 | quint32(c.blue()) << 16;
}

// Empty runs are skipped and a run matching the last one's colour is joined to it, so split
// fragments compare equal to one run.
void addRun(ChatLine& runs, const ChatRun& run) {
  if (run.text.isEmpty()) return;
  if (!runs.isEmpty() && runs.last().colour == run.colour)
    runs.last().text += run.text;
  else
    runs.append(run);
}

}  // namespace

ChatLine merged(const QList<ChatLine>& lines) {
  ChatLine runs;
  for (const ChatLine& line : lines)
    for (const ChatRun& run : line) addRun(runs, run);
  return runs;
}

ChatLine viewRuns(const QTextEdit& view) {
  ChatLine runs;
  // Each block boundary becomes CR LF; it is added to the last run whatever that run's colour. If
  // nothing has been read yet, it becomes a run in the block's own colour.
  for (QTextBlock block = view.document()->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      addRun(runs, {colourOf(fragment.charFormat().foreground().color()), fragment.text()});
    }
    if (block.next().isValid()) {
      if (runs.isEmpty())
        runs.append({colourOf(block.charFormat().foreground().color()), QStringLiteral("\r\n")});
      else
        runs.last().text += QStringLiteral("\r\n");
    }
  }
  return runs;
}

ChatLine historyRuns(const dravel::BotData& bot) { return merged(bot.history()); }

QString historyText(const dravel::BotData& bot) {
  QString text;
  for (const ChatRun& run : historyRuns(bot)) text += run.text;
  return text;
}

QList<ListEntry> listed(const dravel::Mainfrm& w) {
  QList<ListEntry> entries;
  for (int row = 0; row < w.lstusers->count(); ++row) {
    const QListWidgetItem* item = w.lstusers->item(row);
    int icon = 0;
    // The icon is found by comparing cache keys with images 1 to kCount; it is 0 when none
    // matches.
    for (int k = 1; k <= dravel::ImageList::kCount; ++k)
      if (item->icon().cacheKey() == w.ImgLst.icon(k).cacheKey()) icon = k;
    entries.append({item->text(), icon});
  }
  return entries;
}

void ClientTest::writeIni(const QByteArray& text) {
  QFile file(iniPath());
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(text);
}

QByteArray ClientTest::readIni() const {
  QFile file(iniPath());
  // A missing or unreadable file reads as an empty array.
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

void ClientTest::open(bool realSockets) {
  // Each component the window creates gets a new FakeNet; a deque keeps references to earlier
  // elements valid across emplace_back, so nets[i] keeps serving conn(i + 1).
  dravel::Mainfrm::ComponentFactory fakes = [this](QObject* parent) {
    nets.emplace_back();
    return new Quorvane(nets.back().factory(), parent);
  };
  w = std::make_unique<dravel::Mainfrm>(iniPath(), realSockets ? nullptr : fakes);
  // A fixed clock makes every timestamp equal kStamp.
  w->setClock([] { return kNow; });
  w->setChatLogFolder(dir.filePath(QStringLiteral("logs")));
  w->setUsersDatabase(dir.filePath(QStringLiteral("users.db")));
  w->setScriptsFolder(dir.filePath(QStringLiteral("scripts")));
  // A modal box would wait for a click that never comes: report it instead.
  quorvane::setMessageBoxHook([](const QString& text, const QString& title) {
    ADD_FAILURE() << "message box " << title.toStdString() << ": " << text.toStdString();
  });
  w->show();
}

}  // namespace clientkit

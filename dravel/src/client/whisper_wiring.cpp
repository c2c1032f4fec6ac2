// SPDX-License-Identifier: GPL-3.0-or-later
// "Use whisper windows" in the main window: a bot that has it on shows each
// conversation by whisper in the whisper window, not in its chat view; the
// chat log keeps the lines all the same. What is typed there leaves as a
// whisper through the bot's send queue, and comes back as the server's
// "To:" line.

#include "client/mainfrm.h"
#include "client/whisper_windows.h"

#include <keeper/name_rules.h>

#include <quorvane/quorvane.h>

#include <QApplication>

namespace dravel {

bool Mainfrm::whisperToWindow(qint16 bot, const QByteArray& Username, const QString& shownName, const ChatLine& line,
                              bool incoming) {
  if (bot < 1 || bot >= Settings.size() || !Settings[bot].WhisperWindow) return false;
  if (!whisperForm) {
    whisperForm = new WhisperWindows(
        [this](qint16 from, const QByteArray& target, const QString& text) {
          if (from < 1 || from > BotCount || !Bots[from].connected) return false;
          conn[from - 1]->SendChat("/w " + target + ' ' + text.toUtf8());
          return true;
        },
        this);
  }
  ChatLine shown;
  if (Settings[bot].DisplayTimestamp) shown = TimestampEntry();
  shown += line;
  whisperForm->addLine(bot, keeper::FoldName(keeper::AccountOf(Username)), shownName, keeper::CommandTarget(Username),
                       shown);
  keepInChatLog(bot, line);
  if (incoming) QApplication::alert(whisperForm);
  return true;
}

WhisperWindows* Mainfrm::whisperWindows() const { return whisperForm; }

}  // namespace dravel

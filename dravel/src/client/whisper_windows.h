// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client/chat_line.h"

#include <QByteArray>
#include <QHash>
#include <QPair>
#include <QWidget>

#include <functional>

class QLineEdit;
class QTabWidget;
class QTextEdit;

namespace dravel {

// One conversation by whisper: its lines, and an input line whose every line
// is whispered to the other user.
class WhisperConversation : public QWidget {
  Q_OBJECT
public:
  WhisperConversation(const QString& title, QWidget* parent = nullptr);

  QString title() const { return title_; }
  void addLine(const ChatLine& line);

signals:
  // The user typed a line to whisper.
  void typed(const QString& text);

private:
  QString title_;
  QTextEdit* RTBw;
  QLineEdit* txtwhisper;
};

// "Use whisper windows": every conversation by whisper of every bot that has
// it on, each on a tab of its own in one window. Tabs rather than windows: a
// burst of whispers from many names opens tabs in one place and does not
// cover the screen with windows. A closed tab comes back with its lines when
// the user whispers again.
class WhisperWindows : public QWidget {
  Q_OBJECT
public:
  // Whispers `text` to `target` (a name fit for "/w") from `bot`; false when
  // the bot cannot (it is not connected), which the conversation then says.
  using Sender = std::function<bool(qint16 bot, const QByteArray& target, const QString& text)>;

  WhisperWindows(Sender send, QWidget* parent = nullptr);

  // Adds a line to the conversation of `bot` with `account` (as the lists
  // compare names), shown under `shownName` and whispered to as `target`.
  // A conversation of the other user's opens its tab without taking the focus.
  void addLine(qint16 bot, const QByteArray& account, const QString& shownName, const QByteArray& target,
               const ChatLine& line);

  // The conversation, or null when there is none yet.
  WhisperConversation* conversation(qint16 bot, const QByteArray& account) const;

private:
  using Key = QPair<qint16, QByteArray>;
  Sender send_;
  QTabWidget* tabs;
  QHash<Key, WhisperConversation*> conversations_;
};

}  // namespace dravel

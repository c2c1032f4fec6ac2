// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QListWidget;
class QMenu;
class QPoint;

namespace dravel {

// The channel list's context menu, for the user under the mouse: Whisper,
// Profile, Add to Safelist, then Kick, Ban and Add to Shitlist. What each does is the
// owner's to say; the menu only finds the user and offers the choices.
class UserListMenu : public QObject {
  Q_OBJECT
public:
  struct Actions {
    std::function<void(const QString& name)> whisper;
    std::function<void(const QString& name)> profile;
    std::function<void(const QString& name)> kick;
    std::function<void(const QString& name)> ban;
    std::function<void(const QString& name)> safelist;
    std::function<void(const QString& name)> shitlist;
  };

  UserListMenu(QListWidget& list, Actions actions);

  // The menu for the listed user `name`, its items named mnuwhisper,
  // mnuprofile, mnukick, mnuban, mnusafe and mnushit; it deletes itself once
  // closed. Whisper, Profile, Kick and Ban are greyed while the bot is not in a
  // channel, the two lists while the users database is not open.
  QMenu* menuFor(const QString& name, bool chatting, bool databaseOpen);

  // Asked each time the menu opens; both true unless set.
  std::function<bool()> inChannel;
  std::function<bool()> haveDatabase;

private:
  void requested(const QPoint& at);

  QListWidget& list_;
  Actions actions_;
};

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/user_list_menu.h"

#include <QListWidget>
#include <QMenu>

namespace dravel {

UserListMenu::UserListMenu(QListWidget& list, Actions actions)
    : QObject(&list), list_(list), actions_(std::move(actions)) {
  list_.setContextMenuPolicy(Qt::CustomContextMenu);
  connect(&list_, &QListWidget::customContextMenuRequested, this, &UserListMenu::requested);
}

QMenu* UserListMenu::menuFor(const QString& name, bool chatting, bool databaseOpen) {
  auto* menu = new QMenu(&list_);
  menu->setObjectName(QStringLiteral("mnuuser"));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setTitle(name);
  const auto item = [&](const char* objectName, const QString& caption,
                        const std::function<void(const QString&)>& action, bool enabled) {
    QAction* a = menu->addAction(caption);
    a->setObjectName(QLatin1String(objectName));
    a->setEnabled(enabled && bool(action));
    connect(a, &QAction::triggered, this, [action, name] { action(name); });
  };
  item("mnuwhisper", tr("Whisper"), actions_.whisper, chatting);
  item("mnuprofile", tr("Profile"), actions_.profile, chatting);
  menu->addSeparator();
  item("mnusafe", tr("Add to Safelist"), actions_.safelist, databaseOpen);
  menu->addSeparator();
  // What removes a user sits together, apart from the safelist; the shitlist
  // asks first (a reason, and a warning for a ranked or safelisted user).
  item("mnukick", tr("Kick"), actions_.kick, chatting);
  item("mnuban", tr("Ban"), actions_.ban, chatting);
  item("mnushit", tr("Add to Shitlist..."), actions_.shitlist, databaseOpen);
  return menu;
}

void UserListMenu::requested(const QPoint& at) {
  const QListWidgetItem* user = list_.itemAt(at);
  if (!user) return;
  QMenu* menu = menuFor(user->text(), !inChannel || inChannel(), !haveDatabase || haveDatabase());
  menu->popup(list_.viewport()->mapToGlobal(at));
}

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
// The captions along the top: each at its place, or further right where the
// caption before it would run into it at the window's font. The keeper's and
// the scripts' captions join the row once they are made. Captions that the
// window's width cuts off make way for ">>", whose menu holds them, with their
// Alt shortcuts, until the window is wide enough again.

#include "client/label_button.h"
#include "client/mainfrm.h"

#include <QAction>
#include <QFontMetrics>
#include <QMenu>

#include <algorithm>
#include <iterator>
#include <type_traits>

namespace dravel {

QList<LabelButton*> Mainfrm::captionRow() const {
  QList<LabelButton*> row;
  for (LabelButton* button : {lblc, lbld, lblo, lblnb, lblcb, lblusers, lblscripts}) {
    if (!button) break;  // not made yet
    row.append(button);
  }
  return row;
}

void Mainfrm::placeButtons() {
  static constexpr int kLefts[] = {240, 1320, 2400, 3480, 4680, 6360, 7200};  // twips
  const QList<LabelButton*> buttons = captionRow();
  int right = 0;  // just past the caption before
  for (qsizetype i = 0; i < buttons.size(); ++i) {
    LabelButton* button = buttons[i];
    connect(button, &LabelButton::captionChanged, this, &Mainfrm::placeButtons, Qt::UniqueConnection);
    button->adjustSize();
    // Its place, unless that leaves less than a line's height clear after the
    // caption before: two captions a blank apart read as one.
    const int gap = QFontMetrics(button->font()).height();
    button->move(i > 0 ? std::max(twips(kLefts[i]), right + gap) : twips(kLefts[i]), twips(120));
    right = button->geometry().right() + 1;
  }
  fitButtons();
}

void Mainfrm::createOverflowButton() {
  lblmore = new LabelButton(QStringLiteral(">>"), QStringLiteral("lblmore"),
                            tr("The captions the window is too narrow to show"), this);
  lblmore->setAccessibleName(tr("More"));
  mnumore = new QMenu(this);
  mnumore->setObjectName(QStringLiteral("mnumore"));
  connect(lblmore, &LabelButton::clicked, this, [this] { mnumore->popup(menuPlace(lblmore)); });
  connect(lblmore, &LabelButton::captionChanged, this, &Mainfrm::placeButtons, Qt::UniqueConnection);
}

QAction* Mainfrm::overflowAction(LabelButton* button) {
  const QString name = QStringLiteral("more_") + button->objectName();
  for (QAction* action : mnumore->actions())
    if (action->objectName() == name) return action;
  auto* action = new QAction(button->text(), this);
  action->setObjectName(name);
  action->setShortcut(QKeySequence::mnemonic(button->text()));
  action->setVisible(false);
  connect(action, &QAction::triggered, button, &LabelButton::click);
  mnumore->addAction(action);
  addAction(action);  // its shortcut works while the menu is closed
  return action;
}

void Mainfrm::fitButtons() {
  if (!lblmore) return;
  const QList<LabelButton*> buttons = captionRow();
  const int room = width() - twips(60);
  const bool allFit = std::all_of(buttons.begin(), buttons.end(),
                                  [room](const LabelButton* b) { return b->geometry().right() < room; });
  lblmore->adjustSize();
  const int moreWidth = lblmore->width();
  int right = 0;  // just past the last caption shown
  bool fits = true;
  for (LabelButton* button : buttons) {
    const int gap = QFontMetrics(button->font()).height();
    fits = fits && (allFit || button->geometry().right() + gap + moreWidth < room);
    button->setVisible(fits);
    overflowAction(button)->setVisible(!fits);
    if (fits) right = button->geometry().right() + 1;
  }
  lblmore->setVisible(!allFit);
  if (!allFit) {
    const int gap = QFontMetrics(lblmore->font()).height();
    lblmore->move(right > 0 ? right + gap : twips(240), twips(120));
  }
}

QPoint Mainfrm::menuPlace(const LabelButton* button) const {
  // Under the caption, or under ">>" while the caption is in its menu.
  const LabelButton* shown = button->isVisible() || !lblmore ? button : lblmore;
  return shown->mapToGlobal(QPoint(0, shown->height()));
}

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/label_button.h"

#include <QKeyEvent>
#include <QPainter>
#include <QStyle>

namespace dravel {

LabelButton::LabelButton(const QString& caption, const QString& name, const QString& description, QWidget* parent)
    : QAbstractButton(parent) {
  setObjectName(name);
  setText(caption);
  setAccessibleName(QString(caption).remove(QLatin1Char('&')));
  setAccessibleDescription(description);
  setCursor(Qt::PointingHandCursor);
  // Tab reaches it; a click leaves the focus where it was (in the input line, mostly).
  setFocusPolicy(Qt::TabFocus);
  setForegroundRole(QPalette::WindowText);
  adjustSize();
}

QSize LabelButton::sizeHint() const {
  const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
  return text + QSize(2 * kFocusMargin, 2 * kFocusMargin);
}

QSize LabelButton::minimumSizeHint() const { return sizeHint(); }

void LabelButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool underline = style()->styleHint(QStyle::SH_UnderlineShortcut, nullptr, this);
  const int flags = Qt::AlignCenter | (underline ? Qt::TextShowMnemonic : Qt::TextHideMnemonic);
  QRect area = rect();
  if (isDown()) area.translate(0, 1);
  painter.setPen(palette().color(foregroundRole()));
  painter.drawText(area, flags, text());
  if (hasFocus()) {
    // A dotted frame in the caption's colour: the platform's focus frame is
    // drawn for a light background and vanishes on the window's black.
    QPen frame(palette().color(foregroundRole()), 1, Qt::DotLine);
    painter.setPen(frame);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
  }
}

void LabelButton::keyPressEvent(QKeyEvent* event) {
  // Space is the button's own; Enter presses it too, as it does a dialog's buttons.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void LabelButton::changeEvent(QEvent* event) {
  QAbstractButton::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) emit captionChanged();
}

}  // namespace dravel

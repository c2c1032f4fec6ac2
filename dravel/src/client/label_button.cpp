#include "client/label_button.h"

#include <QMouseEvent>

namespace dravel {

LabelButton::LabelButton(const QString& caption, const QString& name, QWidget* parent) : QLabel(caption, parent) {
  setObjectName(name);
  setTextFormat(Qt::PlainText);
  setCursor(Qt::PointingHandCursor);
  adjustSize();
}

void LabelButton::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) emit captionChanged();
}

void LabelButton::mousePressEvent(QMouseEvent* event) {
  pressed = event->button() == Qt::LeftButton;
  QLabel::mousePressEvent(event);
}

void LabelButton::mouseReleaseEvent(QMouseEvent* event) {
  const bool click = pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  pressed = false;
  QLabel::mouseReleaseEvent(event);
  if (click) emit clicked();
}

}  // namespace dravel

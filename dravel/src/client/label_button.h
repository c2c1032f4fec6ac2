#pragma once

#include <QLabel>

namespace dravel {

// A caption that acts as a button: a left click on it raises clicked().
class LabelButton : public QLabel {
  Q_OBJECT
public:
  LabelButton(const QString& caption, const QString& name, QWidget* parent);

signals:
  void clicked();
  // Its font or style changed, and with it the room its caption needs.
  void captionChanged();

protected:
  void changeEvent(QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool pressed = false;
};

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>

namespace dravel {

// A caption along the top of the window that looks like a line of text and
// is a real button: Tab reaches it, a click, Enter or Space presses it, and
// Alt with the letter after "&" in its caption presses it from anywhere in the
// window. Screen readers see a push button with its name.
class LabelButton : public QAbstractButton {
  Q_OBJECT
public:
  // `caption` marks its mnemonic with "&" ("&Connect"); `description` says what it does.
  LabelButton(const QString& caption, const QString& name, const QString& description, QWidget* parent);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

signals:
  // Its font or style changed, and with it the room its caption needs.
  void captionChanged();

protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

private:
  static constexpr int kFocusMargin = 2;  // room around the caption for the focus frame
};

}  // namespace dravel

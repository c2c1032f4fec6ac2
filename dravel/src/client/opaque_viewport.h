// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

class QAbstractScrollArea;

namespace dravel {

// Keeps a scroll area's viewport opaque. A style sheet that gives the area a
// background or a border turns its viewport transparent each time the area is
// polished; Qt then repaints the whole viewport, and the widgets behind it, on
// every scroll instead of moving what is already drawn. The area draws the
// same either way, as the viewport's own background is the area's.
class OpaqueViewport : public QObject {
public:
  // Owned by `area`.
  explicit OpaqueViewport(QAbstractScrollArea& area);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void keep();
  QAbstractScrollArea& area;
};

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/opaque_viewport.h"

#include <QAbstractScrollArea>
#include <QEvent>

namespace dravel {

OpaqueViewport::OpaqueViewport(QAbstractScrollArea& area) : QObject(&area), area(area) {
  area.ensurePolished();
  keep();
  area.installEventFilter(this);
}

bool OpaqueViewport::eventFilter(QObject*, QEvent* event) {
  // Sent after the style has polished the area again.
  if (event->type() == QEvent::Polish || event->type() == QEvent::StyleChange) keep();
  return false;
}

void OpaqueViewport::keep() { area.viewport()->setAutoFillBackground(true); }

}  // namespace dravel

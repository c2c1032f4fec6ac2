// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <quorvane/event_tap.h>

#include <QByteArrayList>
#include <QPointer>

namespace kit {

// Records every event of a component as one line (name, then tab-separated
// arguments, as quorvane::formatEvent writes them).
class EventRecorder {
public:
  explicit EventRecorder(Quorvane& component, bool includeDebugger = false);
  ~EventRecorder();
  EventRecorder(const EventRecorder&) = delete;
  EventRecorder& operator=(const EventRecorder&) = delete;

  QByteArrayList lines;
  // Lines whose event name is `name`.
  QByteArrayList named(const QByteArray& name) const;
  QByteArrayList take();

private:
  // Owned by the component, so either may go first.
  QPointer<quorvane::EventTap> m_tap;
};

}  // namespace kit

#pragma once

#include <quorvane/event_tap.h>

#include <QByteArrayList>

namespace kit {

// Records every event of a component as one line (name, then tab-separated
// arguments, as quorvane::formatEvent writes them).
class EventRecorder {
public:
  explicit EventRecorder(Quorvane& component, bool includeDebugger = false);

  QByteArrayList lines;
  // Lines whose event name is `name`.
  QByteArrayList named(const QByteArray& name) const;
  QByteArrayList take();

private:
  quorvane::EventTap m_tap;
};

}  // namespace kit

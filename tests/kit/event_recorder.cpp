// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/event_recorder.h"

namespace kit {

EventRecorder::EventRecorder(Quorvane& component, bool includeDebugger)
    : m_tap(new quorvane::EventTap(
          &component,
          [this](const QByteArray& name, const QVariantList& args) { lines.append(quorvane::formatEvent(name, args)); },
          includeDebugger)) {}

EventRecorder::~EventRecorder() { delete m_tap; }

QByteArrayList EventRecorder::named(const QByteArray& name) const {
  QByteArrayList out;
  for (const QByteArray& l : lines)
    if (l == name || l.startsWith(name + '\t')) out.append(l);
  return out;
}

QByteArrayList EventRecorder::take() {
  QByteArrayList out;
  out.swap(lines);
  return out;
}

}  // namespace kit

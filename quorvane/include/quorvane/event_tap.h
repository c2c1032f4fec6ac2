// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

// Hears every event of one component through a single callback, with the
// event's name and its arguments in order. Console hosts, tests and tools use
// it to log or record a component's events without 35 connections of their own.

#include <quorvane/quorvane.h>
#include <quorvane/quorvane_export.h>

#include <QByteArray>
#include <QObject>
#include <QVariantList>

#include <functional>

namespace quorvane {

class QUORVANE_EXPORT EventTap : public QObject {
  Q_OBJECT
public:
  using Callback = std::function<void(const QByteArray& name, const QVariantList& args)>;

  // With includeDebugger false the Debugger event is not connected, so the
  // component does not spend time on its hex dumps.
  EventTap(Quorvane* component, Callback callback, bool includeDebugger = true);

private:
  template <typename... Args>
  void tap(Quorvane* component, void (Quorvane::*signal)(Args...));

  Callback m_callback;
};

// One line for an event: the name, then each argument after a tab. Integers
// in decimal, Booleans as True or False, byte strings with every byte outside
// printable ASCII, tab and backslash written as \xHH; a list of byte
// strings as its items so written, separated by commas.
QUORVANE_EXPORT QByteArray formatEvent(const QByteArray& name, const QVariantList& args);

// A byte string escaped as formatEvent writes it.
QUORVANE_EXPORT QByteArray escapeBytes(const QByteArray& bytes);

}  // namespace quorvane

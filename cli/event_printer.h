// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QVariantList>

#include <cstdio>
#include <functional>

class Quorvane;

namespace cli {

using EventObserver = std::function<void(const QByteArray& name, const QVariantList& args)>;

// From now on every event of the component is written to `out` as one line
// (formatEvent), flushed at once so a pipe sees each event as it happens;
// Debugger only with `debug`. The observer then hears the same event.
void printEvents(Quorvane& component, bool debug, EventObserver observer = {}, std::FILE* out = stdout);

// One line, flushed.
void printLine(std::FILE* out, const QByteArray& line);

}  // namespace cli

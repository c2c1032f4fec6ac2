// SPDX-License-Identifier: GPL-3.0-or-later
#include "event_printer.h"

#include <quorvane/event_tap.h>
#include <quorvane/quorvane.h>

namespace cli {

void printLine(std::FILE* out, const QByteArray& line) {
  std::fwrite(line.constData(), 1, static_cast<size_t>(line.size()), out);
  std::fputc('\n', out);
  std::fflush(out);
}

void printEvents(Quorvane& component, bool debug, EventObserver observer, std::FILE* out) {
  // The tap belongs to the component and goes away with it.
  new quorvane::EventTap(
      &component,
      [observer = std::move(observer), out](const QByteArray& name, const QVariantList& args) {
        printLine(out, quorvane::formatEvent(name, args));
        if (observer) observer(name, args);
      },
      debug);
}

}  // namespace cli

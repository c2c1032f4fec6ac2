// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Failures print byte strings as escaped text (\xHH for bytes outside
// printable ASCII), so event lines and packets both read well.

#include <quorvane/event_tap.h>

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QStringList>

#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
  *os << '"' << quorvane::escapeBytes(bytes).toStdString() << '"';
}

inline void PrintTo(const QByteArrayList& list, std::ostream* os) {
  *os << "{";
  for (const QByteArray& b : list) {
    *os << "\n  ";
    PrintTo(b, os);
  }
  *os << " }";
}

inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }

inline void PrintTo(const QStringList& list, std::ostream* os) { *os << '{' << list.join(", ").toStdString() << '}'; }
QT_END_NAMESPACE

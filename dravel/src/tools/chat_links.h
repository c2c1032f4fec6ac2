// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

namespace dravel {

// A web address inside a chat text: where it starts and how long it is.
struct LinkSpan {
  qsizetype start;
  qsizetype length;
  bool operator==(const LinkSpan&) const = default;
};

// The http and https addresses in `text`, in order. An address ends at a blank,
// a control character, a direction mark or the mark of a line break;
// punctuation that ends a sentence is not part of it.
QList<LinkSpan> findLinks(const QString& text);

// An address as the chat view shows it and opens it. A user part before the
// host ("http://name@host/") reads as though it were the host, so the address
// opened leaves it out and the text shows an ellipsis (U+2026) in its place.
struct ShownLink {
  QString text;
  QString href;
  bool operator==(const ShownLink&) const = default;
};
ShownLink shownLink(QStringView address);

}  // namespace dravel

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

// The http and https addresses in `text`, in order. An address ends at a blank
// or a control character; punctuation that ends a sentence is not part of it.
QList<LinkSpan> findLinks(const QString& text);

}  // namespace dravel

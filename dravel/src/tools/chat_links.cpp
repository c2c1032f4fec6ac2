#include "tools/chat_links.h"

#include <QRegularExpression>

namespace dravel {

QList<LinkSpan> findLinks(const QString& text) {
  static const QRegularExpression kLink(QStringLiteral("\\bhttps?://[^\\s\\x00-\\x1F\"<>]+"),
                                        QRegularExpression::CaseInsensitiveOption);
  static const QString kTrailing = QStringLiteral(".,;:!?'");
  QList<LinkSpan> links;
  if (!text.contains(QLatin1String("://"))) return links;  // most lines: no address to look for
  for (QRegularExpressionMatchIterator it = kLink.globalMatch(text); it.hasNext();) {
    const QRegularExpressionMatch m = it.next();
    QStringView link = QStringView(text).mid(m.capturedStart(), m.capturedLength());
    // A closing bracket belongs to the address only when the address opened one.
    while (!link.isEmpty() &&
           (kTrailing.contains(link.back()) || (link.back() == u')' && link.count(u')') > link.count(u'(')))) {
      link.chop(1);
    }
    const qsizetype scheme = link.indexOf(u':') + 3;
    if (link.size() > scheme) {
      links.append({m.capturedStart(), link.size()});
    }
  }
  return links;
}

}  // namespace dravel

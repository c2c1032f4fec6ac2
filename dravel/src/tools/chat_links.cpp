// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/chat_links.h"

#include <QRegularExpression>

namespace dravel {

QList<LinkSpan> findLinks(const QString& text) {
  static const QRegularExpression kLink(
      QStringLiteral(
          "\\bhttps?://[^\\s\\x00-\\x1F\"<>\\x{200E}\\x{200F}\\x{202A}-\\x{202E}\\x{2066}-\\x{2069}\\x{21B5}]+"),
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

ShownLink shownLink(QStringView address) {
  const QString whole = address.toString();
  const qsizetype hostStart = address.indexOf(u"://") + 3;
  if (hostStart < 3) return {whole, whole};
  // The host part ends where a path, a query or a fragment begins (a browser
  // takes a backslash for a slash); a user part ends at its last "@".
  qsizetype hostEnd = hostStart;
  while (hostEnd < address.size() && !QStringView(u"/?#\\").contains(address[hostEnd])) ++hostEnd;
  const qsizetype at = address.first(hostEnd).lastIndexOf(u'@');
  if (at < hostStart) return {whole, whole};
  const QString scheme = address.first(hostStart).toString();
  const QString rest = address.sliced(at + 1).toString();
  return {scheme + QStringLiteral("\u2026@") + rest, scheme + rest};
}

}  // namespace dravel

#include "client/chat_view.h"

#include "tools/chat_links.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace dravel::chat_view {

namespace {

QColor toQColor(Colour c) { return QColor(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }

// A line break in a run (CR LF, or a lone CR or LF) ends the paragraph. Code
// points the document treats as structure (paragraph and line separators,
// frame marks, the object placeholder) are shown as replacement characters.
QString forDocument(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      out += u'\n';
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator || c == QChar::ObjectReplacementCharacter ||
               c == QChar(0xFDD0) || c == QChar(0xFDD1) || c == QChar(0xFDEF)) {
      out += QChar::ReplacementCharacter;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

void appendRuns(QTextEdit& view, const ChatLine& runs) {
  QTextCursor cursor(view.document());
  cursor.movePosition(QTextCursor::End);
  for (const ChatRun& run : runs) {
    const QString text = forDocument(run.text);
    QTextCharFormat format;
    format.setForeground(toQColor(run.colour));
    // Web addresses become links; the text itself is inserted as plain text all the same.
    qsizetype done = 0;
    for (const LinkSpan& link : findLinks(text)) {
      cursor.insertText(text.mid(done, link.start - done), format);
      QTextCharFormat linkFormat = format;
      linkFormat.setAnchor(true);
      linkFormat.setAnchorHref(text.mid(link.start, link.length));
      linkFormat.setFontUnderline(true);
      cursor.insertText(text.mid(link.start, link.length), linkFormat);
      done = link.start + link.length;
    }
    cursor.insertText(text.mid(done), format);
  }
  view.setTextCursor(cursor);
}

void addChat(QTextEdit& view, const ChatLine& runs) {
  appendRuns(view, runs);
  trim(view);
}

int plainLength(const QTextEdit& view) {
  const QTextDocument& doc = *view.document();
  // characterCount counts one separator per block, the last one included.
  return doc.characterCount() - 1 + doc.blockCount() - 1;
}

void trim(QTextEdit& view) {
  const int length = plainLength(view);
  if (length <= kTrimAbove) return;
  const int limit = length - kKeepAtLeast;
  QTextDocument& doc = *view.document();
  // Find the last line break whose CR and LF both lie within the first
  // `limit` characters, counting breaks as two characters.
  int counted = 0;  // characters before the current block, breaks as two
  int cutAt = -1;   // document position just past that break
  for (QTextBlock block = doc.begin(); block.isValid() && block.next().isValid(); block = block.next()) {
    const int breakEnd = counted + block.length() - 1 + 2;
    if (breakEnd > limit) break;
    cutAt = block.position() + block.length();
    counted = breakEnd;
  }
  QTextCursor cursor(&doc);
  cursor.setPosition(0);
  cursor.setPosition(cutAt > 0 ? cutAt : 1, QTextCursor::KeepAnchor);
  cursor.removeSelectedText();
}

void scrollToEnd(QTextEdit& view) {
  QTextCursor cursor = view.textCursor();
  cursor.movePosition(QTextCursor::End);
  view.setTextCursor(cursor);
  view.ensureCursorVisible();
}

}  // namespace dravel::chat_view

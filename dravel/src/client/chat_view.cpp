// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/chat_view.h"

#include "tools/chat_links.h"

#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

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

// Writes the runs at the end of the document, as one change of it.
void writeRuns(QTextEdit& view, const ChatLine& runs) {
  QTextCursor cursor(view.document());
  cursor.movePosition(QTextCursor::End);
  cursor.beginEditBlock();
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
      const ShownLink shown = shownLink(QStringView(text).sliced(link.start, link.length));
      linkFormat.setAnchorHref(shown.href);
      linkFormat.setFontUnderline(true);
      cursor.insertText(shown.text, linkFormat);
      done = link.start + link.length;
    }
    cursor.insertText(text.mid(done), format);
  }
  cursor.endEditBlock();
}

void showEnd(QTextEdit& view) {
  QTextCursor cursor = view.textCursor();
  cursor.movePosition(QTextCursor::End);
  view.setTextCursor(cursor);
  view.ensureCursorVisible();
}

// The pace of one view's frames. A frame writes the lines that wait, if any,
// and scrolls to the end; frames come at the end of a turn of the event loop
// and at least kFrameMs apart (kCrowdedFrameMs after a crowded frame). Until
// the next frame may come, and while lines wait, the view is busy: a line
// waits for the next frame.
class Pacer : public QObject {
  Q_OBJECT
public:
  explicit Pacer(QTextEdit& view) : QObject(&view), m_view(view) {
    m_later.setSingleShot(true);
    connect(&m_later, &QTimer::timeout, this, &Pacer::frame);
    pacers().insert(&view, this);
  }
  ~Pacer() override { pacers().remove(&m_view); }

  // Looked up on every write, so by address rather than among the view's children.
  static Pacer* find(QTextEdit& view) { return pacers().value(&view); }
  static Pacer& of(QTextEdit& view) {
    Pacer* pacer = find(view);
    return pacer ? *pacer : *new Pacer(view);
  }

  bool busy() const { return !m_waiting.isEmpty() || (m_lastFrame.isValid() && m_lastFrame.elapsed() < m_pause); }

  void hold(const ChatLine& runs, bool trimAfter) {
    m_waiting.append({runs, trimAfter});
    askForFrame();
  }

  void askForFrame() {
    if (m_asked) return;
    m_asked = true;
    const qint64 wait = m_lastFrame.isValid() ? m_pause - m_lastFrame.elapsed() : 0;
    if (wait > 0) {
      m_later.start(int(wait));
    } else {
      // Posted at normal priority: it runs before the repaint the new text asked for.
      QMetaObject::invokeMethod(this, &Pacer::frame, Qt::QueuedConnection);
    }
  }

  void frame() {
    if (!m_asked) return;
    m_asked = false;
    m_later.stop();
    int lines = 0;
    if (!m_waiting.isEmpty()) {
      QTextCursor oneChange(m_view.document());
      oneChange.beginEditBlock();
      for (const Waiting& line : std::as_const(m_waiting)) {
        writeRuns(m_view, line.runs);
        if (line.trimAfter) {  // a whole line (a time stamp comes without a trim)
          trim(m_view);
          ++lines;
        }
      }
      m_waiting.clear();
      oneChange.endEditBlock();
    }
    qint64 since = 0;  // ms since the last frame
    if (m_lastFrame.isValid())
      since = m_lastFrame.restart();
    else
      m_lastFrame.start();
    m_pause = since > 0 && lines * 1000 > kCrowdedLinesPerSecond * since ? kCrowdedFrameMs : kFrameMs;
    showEnd(m_view);
  }

  // The view was emptied: nothing waits, and the next line is written at once.
  void restart() {
    m_waiting.clear();
    m_lastFrame.invalidate();
    m_pause = kFrameMs;
  }

private:
  struct Waiting {
    ChatLine runs;
    bool trimAfter;
  };

  static QHash<const QTextEdit*, Pacer*>& pacers() {
    static QHash<const QTextEdit*, Pacer*> all;
    return all;
  }

  QTextEdit& m_view;
  QList<Waiting> m_waiting;
  QTimer m_later;
  QElapsedTimer m_lastFrame;
  int m_pause = kFrameMs;  // from the last frame to the next
  bool m_asked = false;
};

void write(QTextEdit& view, const ChatLine& runs, bool trimAfter) {
  Pacer& pacer = Pacer::of(view);
  if (pacer.busy()) {
    pacer.hold(runs, trimAfter);
    return;
  }
  QTextCursor oneChange(view.document());
  oneChange.beginEditBlock();
  writeRuns(view, runs);
  if (trimAfter) trim(view);
  oneChange.endEditBlock();
  pacer.askForFrame();
}

}  // namespace

EditBlock::EditBlock(QTextEdit& view) {
  if (Pacer::of(view).busy()) return;  // what comes now waits for the next frame
  cursor = QTextCursor(view.document());
  cursor.beginEditBlock();
}

EditBlock::~EditBlock() { cursor.endEditBlock(); }

void appendRuns(QTextEdit& view, const ChatLine& runs) { write(view, runs, false); }

void addChat(QTextEdit& view, const ChatLine& runs) { write(view, runs, true); }

void clear(QTextEdit& view) {
  Pacer::of(view).restart();
  view.clear();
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
  settle(view);
  showEnd(view);
}

void settle(QTextEdit& view) {
  if (Pacer* pacer = Pacer::find(view)) pacer->frame();
}

}  // namespace dravel::chat_view

#include "chat_view.moc"

// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/whisper_windows.h"

#include "client/chat_view.h"

#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextEdit>
#include <QVBoxLayout>

namespace dravel {

WhisperConversation::WhisperConversation(const QString& title, QWidget* parent)
    : QWidget(parent), title_(title), RTBw(new QTextEdit(this)), txtwhisper(new QLineEdit(this)) {
  setObjectName(QStringLiteral("WhisperConversation"));
  RTBw->setObjectName(QStringLiteral("RTBw"));
  RTBw->setReadOnly(true);
  RTBw->setAcceptRichText(false);
  RTBw->setUndoRedoEnabled(false);
  // The chat's colours are made for the main window's black.
  RTBw->setStyleSheet(QStringLiteral("QTextEdit { background: black; color: rgb(224, 224, 224); }"));
  txtwhisper->setObjectName(QStringLiteral("txtwhisper"));
  txtwhisper->setPlaceholderText(tr("Type here and press Enter to whisper %1.").arg(title));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(RTBw, 1);
  layout->addWidget(txtwhisper);
  connect(txtwhisper, &QLineEdit::returnPressed, this, [this] {
    const QString text = txtwhisper->text();
    txtwhisper->clear();
    // One whisper per line of a pasted block; blank lines send nothing.
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("[\\r\\n\\x{2028}\\x{2029}]+"))))
      if (!line.trimmed().isEmpty()) emit typed(line);
  });
}

void WhisperConversation::addLine(const ChatLine& line) { chat_view::addChat(*RTBw, line); }

WhisperWindows::WhisperWindows(Sender send, QWidget* parent)
    : QWidget(parent, Qt::Window), send_(std::move(send)), tabs(new QTabWidget(this)) {
  setObjectName(QStringLiteral("WhisperWindows"));
  setWindowTitle(tr("Whispers - Dravel"));
  resize(520, 360);
  tabs->setObjectName(QStringLiteral("tabwhispers"));
  tabs->setTabsClosable(true);
  tabs->setDocumentMode(true);
  connect(tabs, &QTabWidget::tabCloseRequested, this, [this](int index) {
    tabs->removeTab(index);  // the conversation and its lines stay for the next whisper
    if (tabs->count() == 0) hide();
  });
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  layout->addWidget(tabs);
}

WhisperConversation* WhisperWindows::conversation(qint16 bot, const QByteArray& account) const {
  return conversations_.value({bot, account}, nullptr);
}

void WhisperWindows::addLine(qint16 bot, const QByteArray& account, const QString& shownName, const QByteArray& target,
                             const ChatLine& line) {
  WhisperConversation*& c = conversations_[{bot, account}];
  if (!c) {
    c = new WhisperConversation(tr("%1 (bot %2)").arg(shownName).arg(bot), this);
    connect(c, &WhisperConversation::typed, this, [this, bot, target, c](const QString& text) {
      if (!send_(bot, target, text))
        c->addLine(wholeLine(colours::Red, tr("Bot %1 is not connected: not whispered.").arg(bot)));
    });
  }
  c->addLine(line);
  if (tabs->indexOf(c) < 0) tabs->addTab(c, c->title());
  if (!isVisible()) {
    // Shown without taking the focus from what the user is typing.
    setAttribute(Qt::WA_ShowWithoutActivating);
    show();
  }
}

}  // namespace dravel

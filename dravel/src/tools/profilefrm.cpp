// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/profilefrm.h"

#include "tools/display_text.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dravel {

namespace {

const QString kSex = QStringLiteral("profile\\sex");
const QString kLocation = QStringLiteral("profile\\location");
const QString kDescription = QStringLiteral("profile\\description");

QPlainTextEdit* box(const char* name, int lines, QWidget* parent) {
  auto* edit = new QPlainTextEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setReadOnly(true);
  edit->setMinimumWidth(260);
  if (lines == 1) {
    edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  }
  const int line = edit->fontMetrics().lineSpacing();
  edit->setFixedHeight(line * lines + 2 * edit->frameWidth() + 8);
  return edit;
}

}  // namespace

profilefrm::profilefrm(QWidget* parent)
    : QDialog(parent),
      txtuser(box("txtuser", 1, this)),
      txtgender(box("txtgender", 1, this)),
      txtloc(box("txtloc", 1, this)),
      txtdesc(box("txtdesc", 4, this)),
      cmdset(new QPushButton(tr("Set"), this)) {
  setObjectName(QStringLiteral("profilefrm"));
  setWindowTitle(tr("Profile"));
  setAttribute(Qt::WA_DeleteOnClose);
  setStyleSheet(QStringLiteral("QDialog, QLabel, QPlainTextEdit { background-color: black; color: #c0c0c0; }"));

  auto* fields = new QGridLayout;
  const char* const labels[] = {QT_TR_NOOP("Username:"), QT_TR_NOOP("Gender:"), QT_TR_NOOP("Location:"),
                                QT_TR_NOOP("Description:")};
  QPlainTextEdit* const boxes[] = {txtuser, txtgender, txtloc, txtdesc};
  for (int r = 0; r < 4; ++r) {
    auto* label = new QLabel(tr(labels[r]), this);
    label->setBuddy(boxes[r]);  // names the box for screen readers
    fields->addWidget(label, r, 0, Qt::AlignTop);
    fields->addWidget(boxes[r], r, 1);
  }

  auto* cmdok = new QPushButton(tr("OK"), this);
  cmdok->setObjectName(QStringLiteral("cmdok"));
  cmdset->setObjectName(QStringLiteral("cmdset"));
  cmdset->setEnabled(false);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdok);
  buttons->addWidget(cmdset);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(fields);
  layout->addLayout(buttons);

  connect(cmdok, &QPushButton::clicked, this, &QDialog::close);
  connect(cmdset, &QPushButton::clicked, this, &profilefrm::cmdset_Click);
}

void profilefrm::KeyReturn(const QString& KeyName, const QString& KeyValue, const QString& profileUser,
                           const QString& myName, qint16 answeringIndex) {
  if (KeyName == kSex) {
    showValue(txtgender, KeyValue, TextPlace::OwnLine);
  } else if (KeyName == kLocation) {
    showValue(txtloc, KeyValue, TextPlace::OwnLine);
  } else if (KeyName == kDescription) {
    showValue(txtdesc, KeyValue, TextPlace::OwnBox);
    txtuser->setPlainText(shownText(profileUser, TextPlace::OwnLine));
    AccountName = profileUser;
    show();
    if (myName.compare(profileUser, Qt::CaseInsensitive) == 0) {
      // Only the account's own connection may write it: Set goes through the bot that answered.
      cmdset->setEnabled(true);
      txtgender->setReadOnly(false);
      txtloc->setReadOnly(false);
      txtdesc->setReadOnly(false);
      BotID = answeringIndex;
    }
  }
}

void profilefrm::showValue(QPlainTextEdit* box, const QString& value, TextPlace place) {
  box->setPlainText(shownText(value, place));
  received[box] = {value, box->toPlainText()};
}

QString profilefrm::fromBox(const QPlainTextEdit* box) const {
  const QString text = box->toPlainText();
  // A value the user left as it was shown goes back as it came, line breaks,
  // direction marks and all.
  if (const auto value = received.constFind(box); value != received.cend() && value->shown == text) return value->value;
  QString typed = text;
  return typed.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

bool profilefrm::editable() const { return cmdset->isEnabled(); }
QString profilefrm::gender() const { return fromBox(txtgender); }
QString profilefrm::location() const { return fromBox(txtloc); }
QString profilefrm::description() const { return fromBox(txtdesc); }

void profilefrm::cmdset_Click() {
  emit WriteKey(BotID, AccountName, kSex, gender());
  emit WriteKey(BotID, AccountName, kLocation, location());
  emit WriteKey(BotID, AccountName, kDescription, description());
  close();
}

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/shitlist_prompt.h"

#include "tools/display_text.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace dravel {

namespace {

// A rank above 0 counts as ranked. Both ranked and safelisted gives the first text, only ranked
// the second and only safelisted the third. A user who is neither gets an empty text, and the
// constructor then hides the label.
QString warningText(const QString& name, int rank, bool safelisted) {
  if (rank > 0 && safelisted)
    return ShitlistPrompt::tr(
               "%1 holds rank %2 and is on the safelist. The safelist keeps them in the channel "
               "while they stay on it.")
        .arg(name)
        .arg(rank);
  if (rank > 0)
    return ShitlistPrompt::tr(
               "%1 holds rank %2. On the shitlist they are removed from the channel now and "
               "whenever they come back.")
        .arg(name)
        .arg(rank);
  if (safelisted)
    return ShitlistPrompt::tr("%1 is on the safelist. The safelist keeps them in the channel while they stay on it.")
        .arg(name);
  return {};
}

}  // namespace

ShitlistPrompt::ShitlistPrompt(const QString& account, int rank, bool safelisted, QWidget* parent)
    : QDialog(parent),
      txtreason(new QLineEdit(this)),
      lblwarning(new QLabel(this)),
      cmdok(new QPushButton(tr("Add to Shitlist"), this)) {
  // The account is passed through shownText() once and used in the title, the question and the
  // warning.
  const QString name = shownText(account);
  setObjectName(QStringLiteral("ShitlistPrompt"));
  setWindowTitle(tr("Add %1 to the Shitlist").arg(name));
  auto* question = new QLabel(tr("Why is %1 removed on sight?").arg(name), this);
  question->setTextFormat(Qt::PlainText);
  txtreason->setObjectName(QStringLiteral("txtreason"));
  txtreason->setPlaceholderText(tr("the reason, kept with the entry and given on removal"));
  txtreason->setMinimumWidth(320);
  lblwarning->setObjectName(QStringLiteral("lblwarning"));
  lblwarning->setTextFormat(Qt::PlainText);
  lblwarning->setWordWrap(true);
  lblwarning->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  lblwarning->setText(warningText(name, rank, safelisted));
  // The warning shows only when warningText() gave any text.
  lblwarning->setVisible(!lblwarning->text().isEmpty());
  cmdok->setObjectName(QStringLiteral("cmdok"));
  // Stays greyed until a reason is typed; see the textChanged handler below.
  cmdok->setEnabled(false);
  auto* cmdc = new QPushButton(tr("Cancel"), this);
  cmdc->setObjectName(QStringLiteral("cmdc"));
  // A warned user is not added by a stray Enter.
  cmdok->setDefault(!lblwarning->isVisibleTo(this));
  // isVisibleTo() is used because the dialog itself is not shown yet, and isVisible() would be
  // false for the label either way.
  cmdc->setDefault(lblwarning->isVisibleTo(this));

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdok);
  buttons->addWidget(cmdc);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(lblwarning);
  layout->addWidget(question);
  layout->addWidget(txtreason);
  layout->addLayout(buttons);

  // Whitespace alone is not a reason: the text is trimmed before testing.
  connect(txtreason, &QLineEdit::textChanged, this,
          [this] { cmdok->setEnabled(!txtreason->text().trimmed().isEmpty()); });
  connect(cmdok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdc, &QPushButton::clicked, this, &QDialog::reject);
}

// Trimmed as check is, so an accepted dialog never gives a blank reason.
QString ShitlistPrompt::reason() const { return txtreason->text().trimmed(); }

}  // namespace dravel

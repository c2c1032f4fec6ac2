// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/user_entry_editor.h"

#include "settings/text_decoding.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace dravel {

// A copy of `entry` is kept so that edited() carries over any field the dialog does not show;
// every widget is a child of the dialog.
UserEntryEditor::UserEntryEditor(const keeper::Entry& entry, QWidget* parent)
    : QDialog(parent),
      entry_(entry),
      txtname(new QLineEdit(this)),
      spnrank(new QSpinBox(this)),
      chksafe(new QCheckBox(tr("Safelist: never removed by the keeper"), this)),
      chkshit(new QCheckBox(tr("Shitlist: removed on sight"), this)),
      txtreason(new QLineEdit(this)),
      lblwarning(new QLabel(this)),
      cmdok(new QPushButton(tr("OK"), this)) {
  setObjectName(QStringLiteral("UserEntryEditor"));
  // An entry with an empty name is taken to be a new one.
  setWindowTitle(entry.Name.isEmpty() ? tr("Add User") : tr("Edit User"));
  txtname->setObjectName(QStringLiteral("txtname"));
  txtname->setPlaceholderText(tr("a name, or a pattern with * and ?"));
  txtname->setMinimumWidth(220);
  spnrank->setObjectName(QStringLiteral("spnrank"));
  // QSpinBox clamps, so a stored rank outside this range is shown, and saved, as the nearest
  // bound.
  spnrank->setRange(keeper::kLowestRank, keeper::kHighestRank);
  chksafe->setObjectName(QStringLiteral("chksafe"));
  chkshit->setObjectName(QStringLiteral("chkshit"));
  txtreason->setObjectName(QStringLiteral("txtreason"));
  txtreason->setPlaceholderText(tr("why, for the shitlist"));
  cmdok->setObjectName(QStringLiteral("cmdok"));
  cmdok->setDefault(true);
  auto* cmdc = new QPushButton(tr("Cancel"), this);
  cmdc->setObjectName(QStringLiteral("cmdc"));

  // Name and Reason are bytes, decoded for display; edited() writes them back as UTF-8.
  txtname->setText(decodeText(entry.Name));
  spnrank->setValue(entry.Rank);
  chksafe->setChecked(entry.Safelist);
  chkshit->setChecked(entry.Shitlist);
  txtreason->setText(decodeText(entry.Reason));

  auto* form = new QFormLayout;
  form->addRow(tr("Name:"), txtname);
  form->addRow(tr("Rank (0 to 100):"), spnrank);
  form->addRow(QString(), chksafe);
  form->addRow(QString(), chkshit);
  form->addRow(tr("Reason:"), txtreason);
  lblwarning->setObjectName(QStringLiteral("lblwarning"));
  lblwarning->setText(
      tr("On both lists: the safelist wins, and the keeper never removes a user "
         "this entry matches."));
  lblwarning->setWordWrap(true);
  lblwarning->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  form->addRow(QString(), lblwarning);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdok);
  buttons->addWidget(cmdc);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addLayout(buttons);

  // Only the name and the two list boxes decide what check() shows; rank and reason never block
  // OK.
  connect(txtname, &QLineEdit::textChanged, this, &UserEntryEditor::check);
  connect(chksafe, &QCheckBox::toggled, this, &UserEntryEditor::check);
  connect(chkshit, &QCheckBox::toggled, this, &UserEntryEditor::check);
  connect(cmdok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdc, &QPushButton::clicked, this, &QDialog::reject);
  // Run once so that OK and the warning match the starting entry; a new entry, with no name, opens
  // with OK disabled.
  check();
}

// OK needs a name that is non-empty after trimming and has no whitespace inside: " bob " passes,
// "bo b" does not. The warning only shows; an entry on both lists can still be saved.
void UserEntryEditor::check() {
  const QString name = txtname->text().trimmed();
  bool blank = false;
  for (QChar c : name) blank = blank || c.isSpace();
  cmdok->setEnabled(!name.isEmpty() && !blank);
  lblwarning->setVisible(chksafe->isChecked() && chkshit->isChecked());
}

keeper::Entry UserEntryEditor::edited() const {
  keeper::Entry e = entry_;
  // Trimmed as check() trims, so the saved name is the one that was checked.
  e.Name = txtname->text().trimmed().toUtf8();
  e.Rank = spnrank->value();
  e.Safelist = chksafe->isChecked();
  e.Shitlist = chkshit->isChecked();
  // The reason is trimmed too and may be empty, even for a shitlisted entry.
  e.Reason = txtreason->text().trimmed().toUtf8();
  return e;
}

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/rule_editor.h"

#include "client/rules_model.h"
#include "settings/text_decoding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <limits>

namespace dravel {

using Kind = keeper::Rule::Kind;

namespace {

// The combo's entries in this order; each stores its kind as an int in the item data, which kind()
// reads back.
constexpr Kind kKinds[] = {Kind::Phrase, Kind::Product, Kind::Level,     Kind::Ping,
                           Kind::Idle,   Kind::Flood,   Kind::Protection};

}  // namespace

// The steps run in order: build the widgets and rows, let kindChanged() fill and show the rows for
// the rule's kind, load the rule's values into them, and only then connect the signals, so that
// loading calls neither kindChanged() nor check() again.
RuleEditor::RuleEditor(const keeper::Rule& rule, QWidget* parent)
    : QDialog(parent),
      rule_(rule),
      cbokind(new QComboBox(this)),
      lblhint(new QLabel(this)),
      txtvalue(new QLineEdit(this)),
      cbochoice(new QComboBox(this)),
      chknoudp(new QCheckBox(tr("Also users without UDP, or whose ping is unknown"), this)),
      spnlimit(new QSpinBox(this)),
      spnwindow(new QSpinBox(this)),
      txtreason(new QLineEdit(this)),
      cmdok(new QPushButton(tr("OK"), this)),
      form_(new QFormLayout) {
  setObjectName(QStringLiteral("RuleEditor"));
  // A rule whose Id is 0 is treated as new, so the title offers to add it; any other Id edits it.
  setWindowTitle(rule.Id == 0 ? tr("Add Rule") : tr("Edit Rule"));
  cbokind->setObjectName(QStringLiteral("cbokind"));
  cbokind->setAccessibleName(tr("Kind of rule"));
  for (Kind k : kKinds) cbokind->addItem(RulesModel::kindText(k), int(k));
  lblhint->setObjectName(QStringLiteral("lblhint"));
  lblhint->setWordWrap(true);
  lblhint->setTextFormat(Qt::PlainText);
  txtvalue->setObjectName(QStringLiteral("txtvalue"));
  txtvalue->setMinimumWidth(220);
  cbochoice->setObjectName(QStringLiteral("cbochoice"));
  chknoudp->setObjectName(QStringLiteral("chknoudp"));
  chknoudp->setAccessibleName(tr("Also users without UDP"));
  spnlimit->setObjectName(QStringLiteral("spnlimit"));
  // Zero is allowed here so that a rule can load without a limit, but check() greys OK while it
  // stays at 0 for a kind that reads a limit.
  spnlimit->setRange(0, std::numeric_limits<int>::max());
  spnwindow->setObjectName(QStringLiteral("spnwindow"));
  // From 1 second to one day (86400 s).
  spnwindow->setRange(1, 24 * 3600);
  spnwindow->setSuffix(tr(" s"));
  spnwindow->setAccessibleName(tr("Within seconds"));
  txtvalue->setAccessibleName(tr("Value"));
  cbochoice->setAccessibleName(tr("Which"));
  spnlimit->setAccessibleName(tr("Limit"));
  txtreason->setObjectName(QStringLiteral("txtreason"));
  txtreason->setPlaceholderText(tr("given with the removal"));
  txtreason->setAccessibleName(tr("Reason"));
  cmdok->setObjectName(QStringLiteral("cmdok"));
  cmdok->setDefault(true);
  auto* cmdc = new QPushButton(tr("Cancel"), this);
  cmdc->setObjectName(QStringLiteral("cmdc"));

  form_->addRow(tr("Kind:"), cbokind);
  form_->addRow(QString(), lblhint);
  form_->addRow(tr("Value:"), txtvalue);
  form_->addRow(tr("Which:"), cbochoice);
  form_->addRow(QString(), chknoudp);
  form_->addRow(tr("Limit:"), spnlimit);
  form_->addRow(tr("Within:"), spnwindow);
  form_->addRow(tr("Reason:"), txtreason);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(cmdok);
  buttons->addWidget(cmdc);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form_);
  layout->addLayout(buttons);

  // findData() gives -1 for a kind not in kKinds; max(0, ...) then falls back to the first entry,
  // Phrase.
  cbokind->setCurrentIndex(std::max(0, cbokind->findData(int(rule.What))));
  // Called by hand because nothing is connected yet, and it must run before the switch below,
  // which looks the rule's Text up among the choices that kindChanged() adds.
  kindChanged();
  switch (rule.What) {
    case Kind::Phrase:
    case Kind::Product: txtvalue->setText(decodeText(rule.Text)); break;
    case Kind::Level:
    case Kind::Flood:
      // The Text is matched as Latin-1 against the item data ("WAR3", "D2", "talk", "join"); any
      // other value falls back to the first choice.
      cbochoice->setCurrentIndex(std::max(0, cbochoice->findData(QString::fromLatin1(rule.Text))));
      break;
    // Only the exact bytes "noudp" tick the box; any other Text leaves it clear.
    case Kind::Ping: chknoudp->setChecked(rule.Text == "noudp"); break;
    case Kind::Idle:
    case Kind::Protection: break;
  }
  // Stored values are clamped to the spin boxes' maxima, e.g. a Window of 100000 shows as 86400; a
  // value of 0 or below leaves the box at its minimum (0 for the limit, 1 for the window).
  if (rule.Limit > 0) spnlimit->setValue(int(std::min<qint64>(rule.Limit, spnlimit->maximum())));
  if (rule.Window > 0) spnwindow->setValue(int(std::min<qint64>(rule.Window, spnwindow->maximum())));
  txtreason->setText(decodeText(rule.Reason));

  connect(cbokind, &QComboBox::currentIndexChanged, this, &RuleEditor::kindChanged);
  connect(cbochoice, &QComboBox::currentIndexChanged, this, &RuleEditor::check);
  connect(txtvalue, &QLineEdit::textChanged, this, &RuleEditor::check);
  connect(spnlimit, &QSpinBox::valueChanged, this, &RuleEditor::check);
  connect(cmdok, &QPushButton::clicked, this, &QDialog::accept);
  connect(cmdc, &QPushButton::clicked, this, &QDialog::reject);
  // Sets OK's first state from the loaded values.
  check();
}

// Reads back the int stored with each entry at construction.
Kind RuleEditor::kind() const { return Kind(cbokind->currentData().toInt()); }

// Shows the fields the kind reads, named as it reads them.
void RuleEditor::kindChanged() {
  const Kind k = kind();
  // Relabels a row and names its field for screen readers without the label's colon, e.g.
  // "Pattern:" gives "Pattern"; the label's text changes only where the row has a QLabel.
  const auto label = [this](QWidget* field, const QString& text) {
    if (auto* l = qobject_cast<QLabel*>(form_->labelForField(field))) l->setText(text);
    field->setAccessibleName(text.chopped(1));
  };
  // Blocked so that clearing and refilling the choices does not call check() for each passing
  // index; check() runs once at the end.
  cbochoice->blockSignals(true);
  cbochoice->clear();
  if (k == Kind::Level) {
    // The data strings are what edited() stores as the rule's Text, and what the constructor
    // matches a loaded Text against.
    cbochoice->addItem(QStringLiteral("WAR3"), QStringLiteral("WAR3"));
    cbochoice->addItem(QStringLiteral("D2"), QStringLiteral("D2"));
    label(cbochoice, tr("Products:"));
  } else if (k == Kind::Flood) {
    // Shown text is translated, but the stored data stays "talk" or "join";
    // RulesModel::limitText() reads "join" back.
    cbochoice->addItem(tr("Lines said"), QStringLiteral("talk"));
    cbochoice->addItem(tr("Joins"), QStringLiteral("join"));
    label(cbochoice, tr("Counts:"));
  }
  cbochoice->blockSignals(false);
  switch (k) {
    case Kind::Phrase:
      lblhint->setText(tr("Removes whoever says or emotes text matching the pattern (* and ?, any letter case)."));
      label(txtvalue, tr("Pattern:"));
      break;
    case Kind::Product:
      lblhint->setText(tr("Removes users of the product, by its code as the server gives it (W2BN, D2DV, ...)."));
      label(txtvalue, tr("Product code:"));
      break;
    case Kind::Level: lblhint->setText(tr("Removes users of those products below the least level.")); break;
    case Kind::Ping: lblhint->setText(tr("Removes users whose ping is higher than the limit.")); break;
    case Kind::Idle: lblhint->setText(tr("Removes users who stay silent longer than the limit.")); break;
    case Kind::Flood: lblhint->setText(tr("Removes users who say too many lines, or join too often, too fast.")); break;
    case Kind::Protection:
      lblhint->setText(tr("While this rule exists, whoever removes a ranked or safelisted user is removed."));
      break;
  }
  // Kinds without a limit keep the previous label, but their limit row is hidden below.
  if (k == Kind::Level) label(spnlimit, tr("Least level:"));
  if (k == Kind::Ping) label(spnlimit, tr("Highest ping (ms):"));
  if (k == Kind::Idle) label(spnlimit, tr("Minutes:"));
  if (k == Kind::Flood) label(spnlimit, tr("How many:"));
  // The rows shown match the fields that edited() reads and check() tests for each kind.
  form_->setRowVisible(txtvalue, k == Kind::Phrase || k == Kind::Product);
  form_->setRowVisible(cbochoice, k == Kind::Level || k == Kind::Flood);
  form_->setRowVisible(chknoudp, k == Kind::Ping);
  form_->setRowVisible(spnlimit, k == Kind::Level || k == Kind::Ping || k == Kind::Idle || k == Kind::Flood);
  form_->setRowVisible(spnwindow, k == Kind::Flood);
  // The new kind may need a different field, so OK is tested again.
  check();
}

// Phrase and Product need non-blank text, and Level, Ping, Idle and Flood a limit above 0;
// Protection needs nothing, so OK is always enabled for it. For example, Flood with a limit of 0
// greys OK.
void RuleEditor::check() {
  const Kind k = kind();
  bool ok = true;
  if (k == Kind::Phrase || k == Kind::Product) ok = !txtvalue->text().trimmed().isEmpty();
  if (k == Kind::Level || k == Kind::Ping || k == Kind::Idle || k == Kind::Flood) ok = spnlimit->value() > 0;
  cmdok->setEnabled(ok);
}

// Starts from a copy of the rule given, so the fields this dialog does not show are kept. Text,
// Limit and Window are cleared first, so a Flood rule changed to Phrase loses its old window.
keeper::Rule RuleEditor::edited() const {
  keeper::Rule r = rule_;
  r.What = kind();
  r.Text.clear();
  r.Limit = 0;
  r.Window = 0;
  switch (r.What) {
    case Kind::Phrase: r.Text = txtvalue->text().trimmed().toUtf8(); break;
    // Product codes are stored upper-cased, e.g. "w2bn" becomes "W2BN".
    case Kind::Product: r.Text = txtvalue->text().trimmed().toUpper().toUtf8(); break;
    case Kind::Level:
    case Kind::Flood: r.Text = cbochoice->currentData().toString().toUtf8(); break;
    // Ping stores only a flag: "noudp" when the box is ticked, else empty.
    case Kind::Ping: r.Text = chknoudp->isChecked() ? QByteArray("noudp") : QByteArray(); break;
    case Kind::Idle:
    case Kind::Protection: break;
  }
  if (r.What == Kind::Level || r.What == Kind::Ping || r.What == Kind::Idle || r.What == Kind::Flood)
    r.Limit = spnlimit->value();
  if (r.What == Kind::Flood) r.Window = spnwindow->value();
  // Read for every kind, trimmed and stored as UTF-8.
  r.Reason = txtreason->text().trimmed().toUtf8();
  return r;
}

}  // namespace dravel

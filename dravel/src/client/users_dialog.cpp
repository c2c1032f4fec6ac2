#include "client/users_dialog.h"

#include "client/user_entry_editor.h"
#include "client/users_model.h"
#include "settings/text_decoding.h"

#include <keeper/sqlite_users_store.h>

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace dravel {

UsersDialog::UsersDialog(const QString& fileName, QWidget* parent)
    : QDialog(parent),
      clock_([] { return QDateTime::currentMSecsSinceEpoch(); }),
      model_(new UsersModel(this)),
      proxy_(new QSortFilterProxyModel(this)),
      tblusers(new QTableView(this)),
      txtfilter(new QLineEdit(this)),
      lblerror(new QLabel(this)),
      cmdadd(new QPushButton(QStringLiteral("Add..."), this)),
      cmdedit(new QPushButton(QStringLiteral("Edit..."), this)),
      cmdremove(new QPushButton(QStringLiteral("Remove"), this)),
      poll_(new QTimer(this)) {
  setObjectName(QStringLiteral("UsersDialog"));
  setWindowTitle(QStringLiteral("Users"));
  resize(720, 420);

  proxy_->setSourceModel(model_);
  proxy_->setSortRole(UsersModel::SortRole);
  proxy_->setFilterKeyColumn(-1);  // a match in any column
  proxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  tblusers->setObjectName(QStringLiteral("tblusers"));
  tblusers->setModel(proxy_);
  tblusers->setSortingEnabled(true);
  tblusers->sortByColumn(UsersModel::Name, Qt::AscendingOrder);
  tblusers->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblusers->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblusers->verticalHeader()->hide();
  tblusers->horizontalHeader()->setStretchLastSection(true);
  connect(tblusers, &QTableView::doubleClicked, this, &UsersDialog::editEntry);

  txtfilter->setObjectName(QStringLiteral("txtfilter"));
  txtfilter->setPlaceholderText(QStringLiteral("Filter: a name, a flag, a reason..."));
  txtfilter->setClearButtonEnabled(true);
  connect(txtfilter, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);

  lblerror->setObjectName(QStringLiteral("lblerror"));
  lblerror->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  lblerror->setWordWrap(true);
  lblerror->setTextFormat(Qt::PlainText);
  lblerror->hide();

  cmdadd->setObjectName(QStringLiteral("cmdadd"));
  cmdedit->setObjectName(QStringLiteral("cmdedit"));
  cmdremove->setObjectName(QStringLiteral("cmdremove"));
  auto* cmdclose = new QPushButton(QStringLiteral("Close"), this);
  cmdclose->setObjectName(QStringLiteral("cmdclose"));
  cmdadd->setAutoDefault(false);
  cmdedit->setAutoDefault(false);
  cmdremove->setAutoDefault(false);
  connect(cmdadd, &QPushButton::clicked, this, &UsersDialog::addEntry);
  connect(cmdedit, &QPushButton::clicked, this, &UsersDialog::editEntry);
  connect(cmdremove, &QPushButton::clicked, this, &UsersDialog::removeEntries);
  connect(cmdclose, &QPushButton::clicked, this, &QDialog::close);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdadd);
  buttons->addWidget(cmdedit);
  buttons->addWidget(cmdremove);
  buttons->addStretch();
  buttons->addWidget(cmdclose);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(txtfilter);
  layout->addWidget(tblusers, 1);
  layout->addWidget(lblerror);
  layout->addLayout(buttons);

  QString error;
  store_ = keeper::SqliteUsersStore::Open(fileName, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  if (!store_) {
    showError(error);
    for (QWidget* w : {static_cast<QWidget*>(cmdadd), static_cast<QWidget*>(cmdedit), static_cast<QWidget*>(cmdremove),
                       static_cast<QWidget*>(txtfilter)})
      w->setEnabled(false);
    return;
  }
  reload();
  connect(poll_, &QTimer::timeout, this, &UsersDialog::poll);
  poll_->start(kPollInterval);
}

UsersDialog::~UsersDialog() = default;

void UsersDialog::showError(const QString& text) {
  lblerror->setText(text);
  lblerror->setVisible(!text.isEmpty());
}

void UsersDialog::poll() {
  if (store_ && store_->ChangedElsewhere()) reload();
}

void UsersDialog::reload() {
  keeper::UsersSnapshot snapshot;
  QString error;
  if (!store_->Load(&snapshot, &error)) {
    showError(error);
    return;
  }
  // The selection is kept by name across the change.
  QList<QByteArray> selected;
  for (int row : selectedRows()) selected.append(model_->entry(row).Name);
  model_->setEntries(std::move(snapshot.Entries));
  QItemSelection keep;
  for (int row = 0; row < model_->rowCount(); ++row) {
    if (!selected.contains(model_->entry(row).Name)) continue;
    const QModelIndex at = proxy_->mapFromSource(model_->index(row, 0));
    if (at.isValid()) keep.select(at, at.siblingAtColumn(UsersModel::ColumnCount - 1));
  }
  if (!keep.isEmpty()) tblusers->selectionModel()->select(keep, QItemSelectionModel::ClearAndSelect);
}

QList<int> UsersDialog::selectedRows() const {
  QList<int> rows;
  for (const QModelIndex& at : tblusers->selectionModel()->selectedRows()) rows.append(proxy_->mapToSource(at).row());
  return rows;
}

void UsersDialog::addEntry() {
  keeper::Entry fresh;
  fresh.Rank = keeper::kLowestRank;
  openEditor(fresh, {});
}

void UsersDialog::editEntry() {
  const QList<int> rows = selectedRows();
  if (rows.size() != 1) return;
  const keeper::Entry& e = model_->entry(rows.first());
  openEditor(e, e.Name);
}

void UsersDialog::openEditor(const keeper::Entry& entry, const QByteArray& original) {
  if (!store_) return;
  auto* editor = new UserEntryEditor(entry, this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  connect(editor, &QDialog::accepted, this, [this, editor, original] { save(editor->edited(), original); });
  editor->open();
}

bool UsersDialog::save(const keeper::Entry& edited, const QByteArray& original) {
  keeper::Entry e = edited;
  e.AddedBy = kAuthor;
  e.AddedAt = clock_();
  QString error;
  if (!store_->PutEntry(e, &error)) {
    showError(error);
    return false;
  }
  // A renamed entry replaces the old one (a change of letter case only is the same entry).
  if (!original.isEmpty() && original.toLower() != e.Name.toLower()) {
    bool removed = false;
    if (!store_->RemoveEntry(original, &removed, &error)) showError(error);
  }
  showError({});
  reload();
  return true;
}

void UsersDialog::removeEntries() {
  const QList<int> rows = selectedRows();
  if (rows.isEmpty() || !store_) return;
  QList<QByteArray> names;
  for (int row : rows) names.append(model_->entry(row).Name);
  auto* confirm = new QMessageBox(
      QMessageBox::Question, windowTitle(),
      names.size() == 1 ? QStringLiteral("Remove %1 from the users database?").arg(decodeText(names.first()))
                        : QStringLiteral("Remove these %1 entries from the users database?").arg(names.size()),
      QMessageBox::Yes | QMessageBox::No, this);
  confirm->setObjectName(QStringLiteral("confirmRemove"));
  confirm->setTextFormat(Qt::PlainText);
  confirm->setAttribute(Qt::WA_DeleteOnClose);
  connect(confirm, &QMessageBox::finished, this, [this, names](int result) {
    if (result != QMessageBox::Yes) return;
    QString error;
    for (const QByteArray& name : names) {
      bool removed = false;
      if (!store_->RemoveEntry(name, &removed, &error)) {
        showError(error);
        break;
      }
    }
    if (error.isEmpty()) showError({});
    reload();
  });
  confirm->open();
}

}  // namespace dravel

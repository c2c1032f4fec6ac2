// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/users_dialog.h"

#include "client/bans_model.h"
#include "client/user_entry_editor.h"
#include "client/users_model.h"
#include "settings/text_decoding.h"

#include <keeper/threaded_store_access.h>
#include <keeper/users_store_address.h>

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QDir>
#include <QVBoxLayout>

#include <algorithm>

namespace dravel {

UsersDialog::UsersDialog(const QString& fileName, QWidget* parent)
    : QDialog(parent),
      clock_([] { return QDateTime::currentMSecsSinceEpoch(); }),
      model_(new UsersModel(this)),
      proxy_(new QSortFilterProxyModel(this)),
      tblusers(new QTableView(this)),
      txtfilter(new QLineEdit(this)),
      lblerror(new QLabel(this)),
      lblstatus(new QLabel(this)),
      cmdadd(new QPushButton(QStringLiteral("Add..."), this)),
      cmdedit(new QPushButton(QStringLiteral("Edit..."), this)),
      cmdremove(new QPushButton(QStringLiteral("Remove"), this)),
      bans_(new BansModel(this)),
      bansProxy_(new QSortFilterProxyModel(this)),
      tblbans(new QTableView(this)),
      cmdlift(new QPushButton(QStringLiteral("Lift"), this)),
      tabs(new QTabWidget(this)),
      poll_(new QTimer(this)) {
  setObjectName(QStringLiteral("UsersDialog"));
  // Which database: a file, or a server's address without its password.
  setWindowTitle(QStringLiteral("Users - %1")
                     .arg(keeper::IsPostgresAddress(fileName) ? keeper::ShownAddress(fileName)
                                                              : QDir::toNativeSeparators(fileName)));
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
  txtfilter->setAccessibleName(QStringLiteral("Filter"));
  tblusers->setAccessibleName(QStringLiteral("Users database entries"));
  connect(txtfilter, &QLineEdit::textChanged, proxy_, &QSortFilterProxyModel::setFilterFixedString);
  connect(txtfilter, &QLineEdit::textChanged, bansProxy_, &QSortFilterProxyModel::setFilterFixedString);

  lblerror->setObjectName(QStringLiteral("lblerror"));
  lblerror->setStyleSheet(QStringLiteral("color: rgb(200, 0, 0);"));
  lblerror->setWordWrap(true);
  lblerror->setTextFormat(Qt::PlainText);
  lblerror->hide();
  lblstatus->setObjectName(QStringLiteral("lblstatus"));
  lblstatus->setTextFormat(Qt::PlainText);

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
  tabs->setObjectName(QStringLiteral("tabs"));
  tabs->setAccessibleName(QStringLiteral("Users and bans"));
  tabs->addTab(tblusers, QStringLiteral("Users"));
  tabs->addTab(createBansTab(), QStringLiteral("Bans"));
  connect(tabs, &QTabWidget::currentChanged, this, &UsersDialog::tabChanged);
  fitHeadings();
  layout->addWidget(tabs, 1);
  layout->addWidget(lblerror);
  layout->addWidget(lblstatus);
  layout->addLayout(buttons);

  for (QWidget* w : {static_cast<QWidget*>(cmdadd), static_cast<QWidget*>(cmdedit), static_cast<QWidget*>(cmdremove),
                     static_cast<QWidget*>(txtfilter), static_cast<QWidget*>(cmdlift)})
    w->setEnabled(false);
  ++waiting_;
  access_ = std::make_unique<keeper::ThreadedStoreAccess>(fileName, keeper::SqliteUsersStore::OpenMode::CreateIfMissing,
                                                          [this](const QString& error) { opened(error); });
  connect(poll_, &QTimer::timeout, this, &UsersDialog::poll);
}

UsersDialog::~UsersDialog() = default;

// What a job found: read by the window only once the job is done.
struct UsersDialog::Outcome {
  QString error;
  bool saved = false;  // a change the user asked for is in the file
  bool loaded = false;
  keeper::UsersSnapshot snapshot;
};

void UsersDialog::opened(const QString& error) {
  --waiting_;
  if (!error.isEmpty()) {
    showError(error);
    return;
  }
  open_ = true;
  txtfilter->setEnabled(true);
  tabChanged();
  reload();
  poll_->start(kPollInterval);
}

void UsersDialog::showError(const QString& text) {
  lblerror->setText(text);
  lblerror->setVisible(!text.isEmpty());
}

void UsersDialog::poll() {
  // One look at a time: a file held by another writer is not asked again and again.
  if (!open_ || polling_) return;
  polling_ = true;
  ++waiting_;
  auto outcome = std::make_shared<Outcome>();
  access_->Run(
      [outcome](keeper::UsersStore& store) {
        if (store.ChangedElsewhere()) outcome->loaded = store.Load(&outcome->snapshot, &outcome->error);
      },
      [this, outcome] {
        polling_ = false;
        --waiting_;
        if (outcome->loaded || !outcome->error.isEmpty()) showOutcome(*outcome);
      });
}

void UsersDialog::reload() {
  change([](keeper::UsersStore&, QString*) { return false; });
}

void UsersDialog::change(std::function<bool(keeper::UsersStore&, QString* error)> work) {
  ++waiting_;
  auto outcome = std::make_shared<Outcome>();
  access_->Run(
      [outcome, work = std::move(work)](keeper::UsersStore& store) {
        QString error;
        outcome->saved = work(store, &error);
        outcome->loaded = store.Load(&outcome->snapshot, &outcome->error);
        // What failed is what the user asked for: that is the error shown.
        if (!error.isEmpty()) outcome->error = error;
      },
      [this, outcome] {
        --waiting_;
        showOutcome(*outcome);
        // The keepers' watch on the file tells them; they act on the users in their channels.
        if (outcome->saved)
          lblstatus->setText(QStringLiteral("Saved. Keepers sharing this database act on it now."));
        else if (!outcome->error.isEmpty())
          lblstatus->clear();
      });
}

void UsersDialog::showOutcome(const Outcome& outcome) {
  showError(outcome.error);
  if (!outcome.loaded) return;
  showEntries(outcome.snapshot.Entries);
  bans_->setBans(outcome.snapshot.Bans);
  fitHeadings();  // a table laid out afresh has its sections at the default width again
}

void UsersDialog::showEntries(std::vector<keeper::Entry> entries) {
  // The selection is kept by name across the change.
  QList<QByteArray> selected;
  for (int row : selectedRows()) selected.append(model_->entry(row).Name);
  model_->setEntries(std::move(entries));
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
  if (!open_) return;
  auto* editor = new UserEntryEditor(entry, this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  connect(editor, &QDialog::accepted, this, [this, editor, original] { save(editor->edited(), original); });
  editor->open();
}

void UsersDialog::save(const keeper::Entry& edited, const QByteArray& original) {
  keeper::Entry e = edited;
  // An edit keeps who made the entry, when, and the rank they held.
  if (original.isEmpty()) {
    e.AddedBy = kAuthor;
    e.AddedAt = clock_();
    e.AuthorRank = keeper::kOwnerRank;
  }
  change([e, original](keeper::UsersStore& store, QString* error) {
    if (!store.PutEntry(e, error)) return false;
    // A renamed entry replaces the old one (a change of letter case only is the same entry).
    bool removed = false;
    if (!original.isEmpty() && original.toLower() != e.Name.toLower())
      return store.RemoveEntry(original, kAuthor, &removed, error);
    return true;
  });
}

void UsersDialog::removeEntries() {
  const QList<int> rows = selectedRows();
  if (rows.isEmpty() || !open_) return;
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
    change([names](keeper::UsersStore& store, QString* error) {
      for (const QByteArray& name : names) {
        bool removed = false;
        if (!store.RemoveEntry(name, kAuthor, &removed, error)) return false;
      }
      return true;
    });
  });
  confirm->open();
}

// The bans' tab: the table and its Lift button.
QWidget* UsersDialog::createBansTab() {
  bansProxy_->setSourceModel(bans_);
  bansProxy_->setSortRole(BansModel::SortRole);
  bansProxy_->setFilterKeyColumn(-1);
  bansProxy_->setFilterCaseSensitivity(Qt::CaseInsensitive);
  tblbans->setObjectName(QStringLiteral("tblbans"));
  tblbans->setModel(bansProxy_);
  tblbans->setSortingEnabled(true);
  tblbans->sortByColumn(BansModel::Channel, Qt::AscendingOrder);
  tblbans->setSelectionBehavior(QAbstractItemView::SelectRows);
  tblbans->setEditTriggers(QAbstractItemView::NoEditTriggers);
  tblbans->verticalHeader()->hide();
  tblbans->horizontalHeader()->setStretchLastSection(true);
  cmdlift->setObjectName(QStringLiteral("cmdlift"));
  cmdlift->setAutoDefault(false);
  cmdlift->setToolTip(
      QStringLiteral("Takes the selected bans out of the users database; the keepers stop "
                     "banning these users again."));
  connect(cmdlift, &QPushButton::clicked, this, &UsersDialog::liftBans);
  auto* page = new QWidget(this);
  auto* row = new QHBoxLayout;
  row->addWidget(cmdlift);
  row->addStretch();
  auto* layout = new QVBoxLayout(page);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(tblbans, 1);
  layout->addLayout(row);
  return page;
}

// The entries' buttons act on the entries' tab, Lift on the bans'.
void UsersDialog::tabChanged() {
  const bool entries = tabs->currentIndex() == 0;
  for (QPushButton* b : {cmdadd, cmdedit, cmdremove}) b->setEnabled(open_ && entries);
  cmdlift->setEnabled(open_ && !entries);
}

// Each heading whole, the sort indicator beside it included.
void UsersDialog::fitHeadings() {
  for (QTableView* table : {tblusers, tblbans}) {
    QHeaderView* header = table->horizontalHeader();
    header->setSortIndicatorShown(true);
    for (int c = 0; c < header->count(); ++c)
      header->resizeSection(c, std::max(header->sectionSize(c), header->sectionSizeHint(c)));
  }
}

QList<int> UsersDialog::selectedBans() const {
  QList<int> rows;
  for (const QModelIndex& at : tblbans->selectionModel()->selectedRows())
    rows.append(bansProxy_->mapToSource(at).row());
  return rows;
}

void UsersDialog::liftBans() {
  const QList<int> rows = selectedBans();
  if (rows.isEmpty() || !open_) return;
  std::vector<keeper::Ban> lifted;
  for (int row : rows) lifted.push_back(bans_->ban(row));
  change([lifted](keeper::UsersStore& store, QString* error) {
    for (const keeper::Ban& ban : lifted) {
      bool removed = false;
      if (!store.RemoveBan(ban.Channel, ban.Name, kAuthor, &removed, error)) return false;
    }
    return true;
  });
}

}  // namespace dravel

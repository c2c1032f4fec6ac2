// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <keeper/entry.h>
#include <keeper/rule.h>

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTabWidget;
class QTableView;
class QTimer;

namespace keeper {
class ThreadedStoreAccess;
class UsersStore;
}  // namespace keeper

namespace dravel {

class BansModel;
class HistoryModel;
class RulesModel;
class UsersModel;

// The Users dialog: the users database as a table, sortable by any column and
// filtered by what is typed above it, where entries are added, edited and
// removed; beside it, on tabs of their own, the keepers' bans, which are lifted
// here, their rules, added, edited and removed here, and the history of
// removals and changes, newest first (the keepers see a change at once). It has its own connection to the file, on a
// thread of its own (keeper::ThreadedStoreAccess): every read and write runs there, and what it found comes back to the
// window, which never waits for the file. It reads the database again when the database says a bot or another program
// changed it (the watch on the file, the server's notice); only a database that cannot tell is looked at now and then.
// Kicks and bans are no change to the users: while the dialog is open, the history's newest row is looked at every
// few seconds.
class UsersDialog : public QDialog {
  Q_OBJECT
public:
  // Who added an entry through the dialog, in its "Added by" column: the
  // owner, in the word the keeper writes for the owner's own commands.
  static constexpr const char* kAuthor = "owner";

  UsersDialog(const QString& fileName, QWidget* parent = nullptr);
  ~UsersDialog() override;

  // Whether the file is open; when not, the dialog says why and stays empty.
  // Known once the opening is done (busy() false).
  bool isOpen() const { return open_; }
  // Whether something it asked of the file has not come back yet.
  bool busy() const { return waiting_ > 0; }
  // Reads the file again if someone else changed it (once the last look is back);
  // the database's word of a change calls it.
  void poll();
  // The clock behind "Added at", in milliseconds since the Unix epoch.
  void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

  // How many rows of the history the History tab shows at most.
  static constexpr int kHistoryShown = keeper::kHistoryRows;
  static constexpr int kHistoryLookMs = 2000;

  UsersModel& model() const { return *model_; }
  BansModel& bans() const { return *bans_; }
  RulesModel& rules() const { return *rules_; }
  HistoryModel& history() const { return *history_; }

private:
  struct Outcome;
  void opened(const QString& error);
  // Runs work on the file, then reads it and shows what it holds (or the error).
  void change(std::function<bool(keeper::UsersStore&, QString* error)> work);
  void showOutcome(const Outcome& outcome);
  void showEntries(std::vector<keeper::Entry> entries);
  void reload();
  void showError(const QString& text);
  void addEntry();
  void editEntry();
  void removeEntries();
  void liftBans();
  QWidget* createBansTab();
  QWidget* createRulesTab();
  QWidget* createHistoryTab();
  void openRuleEditor(const keeper::Rule& rule);
  void editRule();
  void removeRules();
  QList<int> selectedRules() const;
  void tabChanged();
  void fitHeadings();
  // Opens the entry editor on `entry`; on OK the edited entry replaces `original`.
  void openEditor(const keeper::Entry& entry, const QByteArray& original);
  void save(const keeper::Entry& entry, const QByteArray& original);
  QList<int> selectedRows() const;
  QList<int> selectedBans() const;

  std::function<qint64()> clock_;
  bool open_ = false;
  int waiting_ = 0;
  bool polling_ = false;
  bool pollAgain_ = false;  // told of a change while a look was under way
  UsersModel* model_;
  QSortFilterProxyModel* proxy_;
  QTableView* tblusers;
  QLineEdit* txtfilter;
  QLabel* lblerror;
  QLabel* lblstatus;  // what follows a change saved
  QPushButton* cmdadd;
  QPushButton* cmdedit;
  QPushButton* cmdremove;
  BansModel* bans_;
  QSortFilterProxyModel* bansProxy_;
  QTableView* tblbans;
  QPushButton* cmdlift;
  RulesModel* rules_;
  QSortFilterProxyModel* rulesProxy_;
  QTableView* tblrules;
  QPushButton* cmdaddrule;
  QPushButton* cmdeditrule;
  QPushButton* cmdremoverule;
  HistoryModel* history_;
  QSortFilterProxyModel* historyProxy_;
  QTableView* tblhistory;
  QTabWidget* tabs;
  QTimer* historyLook_;  // the history's newest row, looked at while open
  // Last: destroyed first, it drops what has not come back yet.
  std::unique_ptr<keeper::ThreadedStoreAccess> access_;
};

}  // namespace dravel

#pragma once

#include <keeper/entry.h>

#include <QDialog>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QSortFilterProxyModel;
class QTableView;
class QTimer;

namespace keeper {
class SqliteUsersStore;
}

namespace dravel {

class UsersModel;

// The Users dialog: the users database as a table, sortable by any column and
// filtered by what is typed above it, where entries are added, edited and
// removed. It has its own connection to the file and looks now and then
// whether a bot or another program changed it, and shows the change.
class UsersDialog : public QDialog {
  Q_OBJECT
public:
  // How often the dialog looks for changes made elsewhere.
  static constexpr int kPollInterval = 1000;
  // Who added an entry through the dialog, in its "Added by" column.
  static constexpr const char* kAuthor = "(owner)";

  UsersDialog(const QString& fileName, QWidget* parent = nullptr);
  ~UsersDialog() override;

  // Whether the file is open; when not, the dialog says why and stays empty.
  bool isOpen() const { return bool(store_); }
  // Reads the file again if someone else changed it.
  void poll();
  // The clock behind "Added at", in milliseconds since the Unix epoch.
  void setClock(std::function<qint64()> clock) { clock_ = std::move(clock); }

  UsersModel& model() const { return *model_; }

private:
  void reload();
  void showError(const QString& text);
  void addEntry();
  void editEntry();
  void removeEntries();
  // Opens the entry editor on `entry`; on OK the edited entry replaces `original`.
  void openEditor(const keeper::Entry& entry, const QByteArray& original);
  bool save(const keeper::Entry& entry, const QByteArray& original);
  QList<int> selectedRows() const;

  std::unique_ptr<keeper::SqliteUsersStore> store_;
  std::function<qint64()> clock_;
  UsersModel* model_;
  QSortFilterProxyModel* proxy_;
  QTableView* tblusers;
  QLineEdit* txtfilter;
  QLabel* lblerror;
  QPushButton* cmdadd;
  QPushButton* cmdedit;
  QPushButton* cmdremove;
  QTimer* poll_;
};

}  // namespace dravel

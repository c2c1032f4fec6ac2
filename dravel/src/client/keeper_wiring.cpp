// The channel keeper in the main window: the Users button and its dialog, and
// the channel list's context menu. The keepers themselves are BotKeepers'.

#include "client/bot_keepers.h"
#include "client/colours.h"
#include "client/label_button.h"
#include "client/mainfrm.h"
#include "client/user_list_menu.h"
#include "client/users_dialog.h"
#include "settings/text_decoding.h"

#include <keeper/name_rules.h>
#include <keeper/store_access.h>

#include <quorvane/quorvane.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>

namespace dravel {

namespace {

// The account a listed user stands for ("*acct" and "char*acct" are acct):
// what the lists hold, never a pattern made of a Diablo II name by accident.
QString accountOf(const QString& listed) { return decodeText(keeper::AccountOf(listed.toUtf8())); }

}  // namespace

void Mainfrm::createKeeperControls() {
  lblusers = new LabelButton(QStringLiteral("&Users"), QStringLiteral("lblusers"),
                             QStringLiteral("Opens the users database of the channel keepers"), this);
  placeButtons();
  connect(lblusers, &LabelButton::clicked, this, &Mainfrm::lblusers_Click);

  UserListMenu::Actions actions;
  actions.whisper = [this](const QString& name) {
    txtsend->setText(QStringLiteral("/w ") + name + QLatin1Char(' '));
    txtsend->setFocus();
  };
  actions.profile = [this](const QString& name) { RunLocalCommand(QStringLiteral("profile ") + accountOf(name)); };
  // Through the keeper where the bot has one, so that its safelist holds.
  const auto remove = [this](const QString& verb, const QString& name) {
    const qint16 n = CurrentBot;
    if (keepers_->ownerCommand(n, verb + QLatin1Char(' ') + name)) return;
    conn[n - 1]->Send((QLatin1Char('/') + verb + QLatin1Char(' ') + name).toUtf8());
  };
  actions.kick = [remove](const QString& name) { remove(QStringLiteral("kick"), name); };
  actions.ban = [remove](const QString& name) { remove(QStringLiteral("ban"), name); };
  const auto list = [this](bool shitlist, const QString& name) {
    const qint16 n = CurrentBot;
    const QString account = accountOf(name);
    if (keepers_->ownerCommand(n, (shitlist ? QStringLiteral("shitadd ") : QStringLiteral("safeadd ")) + account))
      return;
    // Without a keeper, straight into the database, on the keepers' database thread.
    QDir().mkpath(QFileInfo(usersDatabase()).absolutePath());
    struct Outcome {
      bool added = false;
      QString error;
    };
    auto outcome = std::make_shared<Outcome>();
    const QByteArray listed = account.toUtf8();
    const qint64 at = QDateTime::currentMSecsSinceEpoch();
    keepers_->access().Run(
        [outcome, listed, at, shitlist](keeper::UsersStore& store) {
          keeper::UsersSnapshot held;
          if (!store.Load(&held, &outcome->error)) return;
          keeper::Entry entry;
          entry.Name = listed;
          for (const keeper::Entry& e : held.Entries)
            if (keeper::SameName(e.Name, entry.Name)) entry = e;
          (shitlist ? entry.Shitlist : entry.Safelist) = true;
          entry.AddedBy = UsersDialog::kAuthor;
          entry.AddedAt = at;
          outcome->added = store.PutEntry(entry, &outcome->error);
        },
        [this, n, account, shitlist, outcome] {
          if (outcome->added) {
            recordLine(n, wholeLine(colours::Peach, QStringLiteral("Users database: %1 added to the %2.")
                                                        .arg(account, shitlist ? QStringLiteral("shitlist")
                                                                               : QStringLiteral("safelist"))));
          } else {
            recordLine(n, wholeLine(colours::Red,
                                    QStringLiteral("Users database: %1 not added: %2").arg(account, outcome->error)));
          }
        });
  };
  actions.safelist = [list](const QString& name) { list(false, name); };
  actions.shitlist = [list](const QString& name) { list(true, name); };
  auto* menu = new UserListMenu(*lstusers, std::move(actions));
  menu->inChannel = [this] { return CurrentBot >= 1 && Bots[CurrentBot].connected; };
}

void Mainfrm::setUsersDatabase(const QString& file) { keepers_->setDatabase(file); }

QString Mainfrm::usersDatabase() const { return keepers_->database(); }

void Mainfrm::lblusers_Click() {
  if (usersForm) {
    usersForm->raise();
    usersForm->activateWindow();
    return;
  }
  QDir().mkpath(QFileInfo(usersDatabase()).absolutePath());
  usersForm = new UsersDialog(usersDatabase(), this);
  usersForm->setWindowFlag(Qt::Window);
  usersForm->setAttribute(Qt::WA_DeleteOnClose);
  usersForm->show();
}

UsersDialog* Mainfrm::usersDialog() const { return usersForm; }

}  // namespace dravel

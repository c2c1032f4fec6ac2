// SPDX-License-Identifier: GPL-3.0-or-later
// The channel keeper in the main window: the Users button and its dialog, and
// the channel list's context menu. The keepers themselves are BotKeepers'.

#include "client/bot_keepers.h"
#include "client/colours.h"
#include "client/label_button.h"
#include "client/mainfrm.h"
#include "client/shitlist_prompt.h"
#include "client/user_list_menu.h"
#include "client/users_dialog.h"
#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <keeper/access_list.h>
#include <keeper/name_rules.h>
#include <keeper/store_access.h>
#include <keeper/users_store_address.h>

#include <quorvane/quorvane.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>

namespace dravel {

namespace {

// The account a listed user stands for ("*acct" and "char*acct" are acct):
// what the lists hold, never a pattern made of a Diablo II name by accident.
QString accountOf(const QString& listed) { return decodeText(keeper::AccountOf(listed.toUtf8())); }

}  // namespace

void Mainfrm::createKeeperControls() {
  lblusers = new LabelButton(tr("&Users"), QStringLiteral("lblusers"),
                             tr("Opens the users database of the channel keepers"), this);
  placeButtons();
  connect(lblusers, &LabelButton::clicked, this, &Mainfrm::lblusers_Click);

  UserListMenu::Actions actions;
  actions.whisper = [this](const QString& name) { whisperTo(name); };
  actions.profile = [this](const QString& name) { showProfile(name); };
  // Through the keeper where the bot has one, so that its safelist holds.
  const auto remove = [this](const QString& verb, const QString& name) {
    // CurrentBot is read when the menu action runs, not when the menu is built.
    const qint16 n = CurrentBot;
    // ownerCommand returning true means the keeper took the command. Otherwise it goes to the
    // server as "/kick name" or "/ban name" on conn[n - 1], since conn is indexed from 0.
    if (keepers_->ownerCommand(n, verb + QLatin1Char(' ') + name)) return;
    conn[n - 1]->Send((QLatin1Char('/') + verb + QLatin1Char(' ') + name).toUtf8());
  };
  actions.kick = [remove](const QString& name) { remove(QStringLiteral("kick"), name); };
  actions.ban = [remove](const QString& name) { remove(QStringLiteral("ban"), name); };
  actions.safelist = [this](const QString& name) { askList(CurrentBot, accountOf(name), false); };
  actions.shitlist = [this](const QString& name) { askList(CurrentBot, accountOf(name), true); };
  auto* menu = new UserListMenu(*lstusers, std::move(actions));
  // The menu asks this each time, so it follows whichever bot is viewed and whether that bot is
  // connected.
  menu->inChannel = [this] { return CurrentBot >= 1 && Bots[CurrentBot].connected; };
}

// Before a user goes on a list: their standing, read on the keepers' database
// thread. The shitlist then asks for a reason (with a warning naming a rank or
// the safelist); the safelist asks only when the user is on the shitlist.
void Mainfrm::askList(qint16 n, const QString& account, bool shitlist) {
  // A database that is not a Postgres address is a file path, and its folder is created before the
  // store tries to open it.
  if (!keeper::IsPostgresAddress(usersDatabase())) QDir().mkpath(QFileInfo(usersDatabase()).absolutePath());
  struct Outcome {
    keeper::Standing standing;
    QString error;
    bool read = false;
  };
  // The outcome is shared by the work step and the completion step; the second reads what the
  // first stored.
  auto outcome = std::make_shared<Outcome>();
  const QByteArray listed = account.toUtf8();
  keepers_->access().Run(
      [outcome, listed](keeper::UsersStore& store) {
        keeper::UsersSnapshot held;
        // On a failed load, the error is set and read stays false, so the completion reports "not
        // added".
        if (!store.Load(&held, &outcome->error)) return;
        keeper::AccessList list;
        list.Assign(std::move(held.Entries));
        const keeper::Standing standing = list.StandingOf(listed);
        // Only the rank and the two list flags are carried over; the fourth field is left null.
        outcome->standing = {standing.Rank, standing.Safelist, standing.Shitlist, nullptr};
        outcome->read = true;
      },
      [this, n, account, shitlist, outcome] {
        if (!outcome->read) {
          recordLine(n, wholeLine(colours::Red, tr("Users database: %1 not added: %2").arg(account, outcome->error)));
          return;
        }
        if (!shitlist) {
          if (outcome->standing.Shitlist) {
            confirmSafelist(n, account);
          } else {
            addToList(n, account, false, {});
          }
          return;
        }
        // The prompt gets the rank and safelist flag for its warning. The entry is written only
        // when the prompt is accepted.
        auto* prompt = new ShitlistPrompt(account, outcome->standing.Rank, outcome->standing.Safelist, this);
        prompt->setAttribute(Qt::WA_DeleteOnClose);
        connect(prompt, &QDialog::accepted, this,
                [this, n, account, prompt] { addToList(n, account, true, prompt->reason()); });
        // open() returns at once, so the window keeps running while the prompt waits.
        prompt->open();
      });
}

void Mainfrm::confirmSafelist(qint16 n, const QString& account) {
  auto* confirm = new QMessageBox(QMessageBox::Warning, tr("Add to Safelist"),
                                  tr("%1 is on the shitlist. On both lists the safelist wins: the keeper "
                                     "no longer removes them. Add %1 to the safelist?")
                                      .arg(shownText(account)),
                                  QMessageBox::Yes | QMessageBox::No, this);
  // PlainText shows the account as written, never as markup, and No is the default, so a stray
  // Enter adds nothing.
  confirm->setObjectName(QStringLiteral("confirmSafelist"));
  confirm->setTextFormat(Qt::PlainText);
  confirm->setDefaultButton(QMessageBox::No);
  confirm->setAttribute(Qt::WA_DeleteOnClose);
  connect(confirm, &QMessageBox::finished, this, [this, n, account](int result) {
    if (result == QMessageBox::Yes) addToList(n, account, false, {});
  });
  confirm->open();
}

// Through the keeper where the bot has one (a shitlisted user here now is
// removed); else straight into the database, on the keepers' database thread.
void Mainfrm::addToList(qint16 n, const QString& account, bool shitlist, const QString& reason) {
  // With account "Rwn" and reason "spam", this gives "shitadd Rwn spam"; an empty reason leaves
  // the command without a trailing space.
  const QString command = (shitlist ? QStringLiteral("shitadd ") : QStringLiteral("safeadd ")) + account;
  if (keepers_->ownerCommand(n, reason.isEmpty() ? command : command + QLatin1Char(' ') + reason)) return;
  if (!keeper::IsPostgresAddress(usersDatabase())) QDir().mkpath(QFileInfo(usersDatabase()).absolutePath());
  struct Outcome {
    bool added = false;
    QString error;
  };
  auto outcome = std::make_shared<Outcome>();
  const QByteArray listed = account.toUtf8();
  const QByteArray why = reason.toUtf8();
  // The time is taken when the user asks, not when the database thread gets to the work.
  const qint64 at = QDateTime::currentMSecsSinceEpoch();
  keepers_->access().Run(
      [outcome, listed, why, at, shitlist](keeper::UsersStore& store) {
        keeper::UsersSnapshot held;
        if (!store.Load(&held, &outcome->error)) return;
        keeper::Entry entry;
        entry.Name = listed;
        // A stored entry with the same name replaces the new one, so its other fields and its
        // other list flag are kept. If several match, the last one wins.
        for (const keeper::Entry& e : held.Entries)
          if (keeper::SameName(e.Name, entry.Name)) entry = e;
        (shitlist ? entry.Shitlist : entry.Safelist) = true;
        // The reason is replaced only for the shitlist; a safelist add keeps any reason already
        // stored.
        if (shitlist) entry.Reason = why;
        entry.AddedBy = UsersDialog::kAuthor;
        entry.AddedAt = at;
        entry.AuthorRank = keeper::kOwnerRank;
        // The PutEntry result chooses between the Peach and the Red line in the completion.
        outcome->added = store.PutEntry(entry, &outcome->error);
      },
      [this, n, account, shitlist, outcome] {
        if (outcome->added) {
          recordLine(n, wholeLine(colours::Peach, tr("Users database: %1 added to the %2.")
                                                      .arg(account, shitlist ? tr("shitlist") : tr("safelist"))));
        } else {
          recordLine(n, wholeLine(colours::Red, tr("Users database: %1 not added: %2").arg(account, outcome->error)));
        }
      });
}

void Mainfrm::setUsersDatabase(const QString& file) { keepers_->setDatabase(file); }

QString Mainfrm::usersDatabase() const { return keepers_->database(); }

void Mainfrm::lblusers_Click() {
  // Only one Users dialog is shown; a second click brings the open one forward.
  if (usersForm) {
    usersForm->raise();
    usersForm->activateWindow();
    return;
  }
  if (!keeper::IsPostgresAddress(usersDatabase())) QDir().mkpath(QFileInfo(usersDatabase()).absolutePath());
  usersForm = new UsersDialog(usersDatabase(), this);
  usersForm->setWindowFlag(Qt::Window);
  usersForm->setAttribute(Qt::WA_DeleteOnClose);
  usersForm->show();
}

UsersDialog* Mainfrm::usersDialog() const { return usersForm; }

void Mainfrm::whisperTo(const QString& name) {
  // The trailing space leaves the cursor ready for the message: "Rwn" gives "/w Rwn ".
  txtsend->setText(QStringLiteral("/w ") + name + QLatin1Char(' '));
  txtsend->setFocus();
}

// This runs the same local command as typing "/profile" with the account, so the menu and the
// input line share one path.
void Mainfrm::showProfile(const QString& name) { RunLocalCommand(QStringLiteral("profile ") + accountOf(name)); }

}  // namespace dravel

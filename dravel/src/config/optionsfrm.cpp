// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/optionsfrm.h"

#include "client/about_box.h"

#include <keeper/clan_ranks.h>
#include <keeper/users_store_address.h>

#include <QButtonGroup>
#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <iterator>

namespace dravel {

namespace {

// A one-line value never carries a line break into the file: it would split the line.
QString oneLine(const QString& text) {
  QString s = text;
  s.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
  return s;
}

QLineEdit* lineEdit(const char* name, QWidget* parent) {
  auto* edit = new QLineEdit(parent);
  edit->setObjectName(QLatin1String(name));
  edit->setMinimumWidth(110);
  return edit;
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent) {
  auto* box = new QCheckBox(caption, parent);
  box->setObjectName(QLatin1String(name));
  return box;
}

}  // namespace

const QStringList& optionsfrm::productCodes() {
  static const QStringList codes = {QStringLiteral("RATS"), QStringLiteral("PXES"), QStringLiteral("NB2W"),
                                    QStringLiteral("3RAW"), QStringLiteral("VD2D"), QStringLiteral("PX2D")};
  return codes;
}

optionsfrm::optionsfrm(INIFile ini, qint16 botId, QWidget* parent)
    : QDialog(parent),
      BotID(botId),
      ini_(std::move(ini)),
      txtuser(lineEdit("txtuser", this)),
      txtpass(lineEdit("txtpass", this)),
      txtserver(lineEdit("txtserver", this)),
      txtchan(lineEdit("txtchan", this)),
      txtcdkey(lineEdit("txtcdkey", this)),
      txtrealm(lineEdit("txtrealm", this)),
      txtidle(lineEdit("txtidle", this)),
      txtrc(lineEdit("txtrc", this)),
      txtlod(lineEdit("txtlod", this)),
      txtbnls(lineEdit("txtbnls", this)),
      txtproxy(lineEdit("txtproxy", this)),
      prod(new QButtonGroup(this)),
      chkcr(checkBox("chkcr", tr("Connect to realms when using Diablo II"), this)),
      chkdt(checkBox("chkdt", tr("Display timestamps"), this)),
      chkeln(checkBox("chkeln", tr("Display enter/leave notifications"), this)),
      chkrod(checkBox("chkrod", tr("Reconnect on disconnect"), this)),
      chkuww(checkBox("chkuww", tr("Use whisper windows"), this)),
      chkdab(checkBox("chkdab", tr("Display Ad-banner link/number?"), this)),
      chklh(checkBox("chklh", tr("Hash the password and CD-keys here (never send them to BNLS)"), this)),
      chklog(checkBox("chklog", tr("Keep chat logs (one file per day)"), this)),
      chkcos(checkBox("chkcos", tr("Connect when Dravel starts"), this)),
      chkkr(checkBox("chkkr", tr("Keep the password in the desktop keyring"), this)),
      chkann(checkBox("chkann", tr("Announce new lines to screen readers"), this)),
      chkfon(new QCheckBox(tr("Mark unread when a friend comes online"), this)) {
  chkfon->setObjectName(QStringLiteral("chkfon"));
  setObjectName(QStringLiteral("optionsfrm"));
  setWindowTitle(tr("Options for bot %1").arg(BotID));
  txtpass->setEchoMode(QLineEdit::Password);

  auto* fields = new QGridLayout;
  fields->setColumnMinimumWidth(1, 110);
  fields->setColumnMinimumWidth(3, 110);
  fields->setColumnStretch(1, 1);
  fields->setColumnStretch(3, 1);
  // Each label names its field for screen readers (its buddy).
  const auto label = [this](const QString& text, QWidget* field) {
    auto* caption = new QLabel(text, this);
    caption->setBuddy(field);
    return caption;
  };
  const auto row = [&](int r, const QString& text, QLineEdit* edit) {
    fields->addWidget(label(text, edit), r, 0);
    fields->addWidget(edit, r, 1, 1, 3);
  };
  row(0, tr("Username:"), txtuser);
  fields->addWidget(label(tr("Password:"), txtpass), 1, 0);
  auto* password = new QHBoxLayout;
  password->addWidget(txtpass, 1);
  // Shows the password only while held down.
  auto* cmdshow = new QPushButton(tr("Show"), this);
  cmdshow->setObjectName(QStringLiteral("cmdshow"));
  cmdshow->setAutoDefault(false);
  cmdshow->setToolTip(tr("Hold to show the password"));
  cmdshow->setAccessibleName(tr("Show the password"));
  connect(cmdshow, &QPushButton::pressed, this, [this] { txtpass->setEchoMode(QLineEdit::Normal); });
  connect(cmdshow, &QPushButton::released, this, [this] { txtpass->setEchoMode(QLineEdit::Password); });
  password->addWidget(cmdshow);
  fields->addLayout(password, 1, 1, 1, 3);
  row(2, tr("Server:"), txtserver);
  row(3, tr("Channel:"), txtchan);
  row(4, tr("CD-Key:"), txtcdkey);
  fields->addWidget(label(tr("Realm:"), txtrealm), 5, 0);
  fields->addWidget(txtrealm, 5, 1);
  fields->addWidget(label(tr("Idle:"), txtidle), 5, 2);
  fields->addWidget(txtidle, 5, 3);
  row(6, tr("Realm Character:"), txtrc);
  row(7, tr("Lord of Destruction CD-Key:"), txtlod);
  row(8, tr("BNLS Server:"), txtbnls);
  txtbnls->setPlaceholderText(tr("default"));
  fields->addWidget(chklh, 9, 1, 1, 3);
  row(10, tr("Proxy:"), txtproxy);
  txtproxy->setPlaceholderText(tr("none (socks5://user:password@host:port)"));
  fields->addWidget(chkkr, 11, 1, 1, 3);

  auto* products = new QGroupBox(tr("Product:"), this);
  auto* productColumn = new QVBoxLayout(products);
  const char* const captions[] = {QT_TR_NOOP("Starcraft"),   QT_TR_NOOP("Starcraft:Broodwar"),
                                  QT_TR_NOOP("Warcraft II"), QT_TR_NOOP("Warcraft III"),
                                  QT_TR_NOOP("Diablo II"),   QT_TR_NOOP("Diablo II Lord of Destruction")};
  for (int i = 0; i < 6; ++i) {
    auto* button = new QRadioButton(tr(captions[i]), products);
    button->setObjectName(QStringLiteral("prod(%1)").arg(i));
    prod->addButton(button, i);
    productColumn->addWidget(button);
  }
  productColumn->addStretch();

  auto* top = new QHBoxLayout;
  top->addLayout(fields, 1);
  top->addWidget(products);

  auto* checks = new QGridLayout;
  QCheckBox* const boxes[] = {chkcr, chkdt, chkeln, chkrod, chkuww, chkdab, chklog, chkcos, chkann, chkfon};
  for (int i = 0; i < int(std::size(boxes)); ++i) {
    checks->addWidget(boxes[i], i / 2, i % 2);
  }

  auto* cmdok = new QPushButton(tr("OK"), this);
  cmdok->setObjectName(QStringLiteral("cmdok"));
  cmdok->setDefault(true);
  auto* cmdc = new QPushButton(tr("Cancel"), this);
  cmdc->setObjectName(QStringLiteral("cmdc"));
  auto* cmdabout = new QPushButton(tr("About Dravel"), this);
  cmdabout->setObjectName(QStringLiteral("cmdabout"));
  connect(cmdabout, &QPushButton::clicked, this, [this] { openAboutBox(this); });
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(cmdabout);
  buttons->addStretch();
  buttons->addWidget(cmdok);
  buttons->addWidget(cmdc);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addLayout(checks);
  layout->addWidget(keeperBox());
  layout->addLayout(buttons);

  connect(cmdok, &QPushButton::clicked, this, &optionsfrm::cmdok_Click);
  connect(cmdc, &QPushButton::clicked, this, &QDialog::reject);

  loaded_ = LoadBotSettings(ini_, BotID);
  display(loaded_);
}

// The channel keeper: on or off, the trigger of its commands, the greeting.
QWidget* optionsfrm::keeperBox() {
  auto* box = new QGroupBox(tr("Channel keeper:"), this);
  chkkeeper = checkBox("chkkeeper", tr("Keep the channel with the users database (Users...)"), box);
  txttrigger = lineEdit("txttrigger", box);
  txttrigger->setMinimumWidth(40);
  txttrigger->setMaxLength(8);
  // One word, never a server command: a blank would end the trigger where
  // nobody expects, and a leading slash would make every command a server one.
  txttrigger->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("([^\\s/]\\S*)?")), txttrigger));
  txttrigger->setToolTip(tr("Lines that begin with this are commands for the keeper"));
  txtgreet = lineEdit("txtgreet", box);
  txtgreet->setPlaceholderText(tr("no greeting (%user and %channel are filled in)"));
  txtclanranks = lineEdit("txtclanranks", box);
  txtclanranks->setPlaceholderText(tr("none (Chieftain 90, Shaman 70, Grunt 40, Peon 20)"));
  txtclanranks->setToolTip(
      tr("Keeper ranks for the members of the bot's clan who have no entry of their own in the users database"));
  txtusersdb = lineEdit("txtusersdb", box);
  txtusersdb->setToolTip(
      tr("For all bots: a file, or a PostgreSQL server the bots of several machines share, "
         "postgresql://USER@HOST/DB?sslmode=verify-full (a password typed here is kept in the "
         "desktop keyring)"));
  auto* grid = new QGridLayout(box);
  grid->addWidget(chkkeeper, 0, 0, 1, 4);
  auto* usersdb = new QLabel(tr("Users database:"), box);
  usersdb->setBuddy(txtusersdb);
  grid->addWidget(usersdb, 2, 0);
  grid->addWidget(txtusersdb, 2, 1, 1, 3);
  auto* trigger = new QLabel(tr("Trigger:"), box);
  trigger->setBuddy(txttrigger);
  auto* greet = new QLabel(tr("Greet:"), box);
  greet->setBuddy(txtgreet);
  grid->addWidget(trigger, 1, 0);
  grid->addWidget(txttrigger, 1, 1);
  grid->addWidget(greet, 1, 2);
  grid->addWidget(txtgreet, 1, 3);
  auto* clanRanks = new QLabel(tr("Clan ranks:"), box);
  clanRanks->setBuddy(txtclanranks);
  grid->addWidget(clanRanks, 3, 0);
  grid->addWidget(txtclanranks, 3, 1, 1, 3);
  grid->setColumnStretch(3, 1);
  return box;
}

void optionsfrm::display(const BotSettings& s) {
  txtuser->setText(s.Username);
  txtpass->setText(s.Password);
  txtserver->setText(s.Server);
  txtchan->setText(s.HomeChannel);
  txtcdkey->setText(s.CDKey);
  txtrealm->setText(s.Realm);
  txtidle->setText(s.AntiIdle);
  txtrc->setText(s.RealmChar);
  txtlod->setText(s.LoDCDKey);
  txtbnls->setText(s.BNLSServer);
  txtproxy->setText(s.Proxy);
  // A password the keyring holds is not read into the dialog: typing one replaces it.
  txtpass->setPlaceholderText(s.PasswordInKeyring && s.Password.isEmpty() ? tr("in the desktop keyring") : QString());
  if (QAbstractButton* button = prod->button(int(productCodes().indexOf(s.Product)))) {
    button->setChecked(true);
  }
  chkcr->setChecked(s.ConnectToRealm);
  chkdt->setChecked(s.DisplayTimestamp);
  chkeln->setChecked(s.EnterLeaveNotices);
  chkrod->setChecked(s.ReconnectOnDisc);
  chkuww->setChecked(s.WhisperWindow);
  chkdab->setChecked(s.DownloadAds);
  chklh->setChecked(s.LocalHashing);
  chklog->setChecked(s.ChatLogs);
  chkkeeper->setChecked(s.Keeper);
  txttrigger->setText(s.Trigger);
  txtgreet->setText(s.Greet);
  txtclanranks->setText(s.ClanRanks);
  chkcos->setChecked(s.ConnectOnStart);
  chkkr->setChecked(s.PasswordInKeyring);
  chkann->setChecked(s.AnnounceLines);
  chkfon->setChecked(s.MarkUnreadFriendOnline);
}

BotSettings optionsfrm::edited() const {
  const auto ticked = [](const QCheckBox* box) { return box->checkState() != Qt::Unchecked; };
  BotSettings s = loaded_;
  s.Username = oneLine(txtuser->text());
  s.Password = oneLine(txtpass->text());
  s.Server = oneLine(txtserver->text());
  s.HomeChannel = oneLine(txtchan->text());
  s.CDKey = oneLine(txtcdkey->text());
  s.Realm = oneLine(txtrealm->text());
  s.AntiIdle = oneLine(txtidle->text());
  s.RealmChar = oneLine(txtrc->text());
  s.LoDCDKey = oneLine(txtlod->text());
  s.BNLSServer = oneLine(txtbnls->text());
  s.Proxy = oneLine(txtproxy->text());
  if (prod->checkedId() >= 0) {
    s.Product = productCodes().at(prod->checkedId());
  }
  s.ConnectToRealm = ticked(chkcr);
  s.DisplayTimestamp = ticked(chkdt);
  s.EnterLeaveNotices = ticked(chkeln);
  s.ReconnectOnDisc = ticked(chkrod);
  s.WhisperWindow = ticked(chkuww);
  s.DownloadAds = ticked(chkdab);
  s.LocalHashing = ticked(chklh);
  s.ChatLogs = ticked(chklog);
  s.Keeper = ticked(chkkeeper);
  s.Trigger = oneLine(txttrigger->text()).trimmed();
  if (s.Trigger.isEmpty()) s.Trigger = BotSettings{}.Trigger;
  s.Greet = oneLine(txtgreet->text());
  s.ClanRanks = oneLine(txtclanranks->text()).trimmed();
  s.ConnectOnStart = ticked(chkcos);
  s.PasswordInKeyring = ticked(chkkr);
  s.AnnounceLines = ticked(chkann);
  s.MarkUnreadFriendOnline = ticked(chkfon);
  return s;
}

void optionsfrm::showUsersDatabase(const QString& current, const QString& byDefault) {
  usersDatabaseShown_ = current == byDefault ? QString() : keeper::ShownAddress(current);
  txtusersdb->setPlaceholderText(byDefault);
  txtusersdb->setText(usersDatabaseShown_);
}

void optionsfrm::cmdok_Click() {
  const BotSettings changed = edited();
  QByteArray wrong;
  if (!keeper::ParseClanRanks(changed.ClanRanks.toUtf8(), &wrong)) {
    auto* box =
        new QMessageBox(QMessageBox::Warning, windowTitle(),
                        tr("The clan ranks cannot be read: %1.").arg(QString::fromUtf8(wrong)), QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("clanRanksError"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    txtclanranks->setFocus();
    return;
  }
  QString reason;
  if (!SaveBotSettings(ini_, BotID, changed, &reason)) {
    auto* box = new QMessageBox(QMessageBox::Warning, windowTitle(),
                                tr("The settings could not be saved to %1: %2\n\nNothing was changed; "
                                   "your edits are still here.")
                                    .arg(QDir::toNativeSeparators(ini_.FileName), reason),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("saveError"));
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
    return;
  }
  loaded_ = changed;
  emit settingsSaved(BotID, loaded_);
  const QString database = txtusersdb->text().trimmed();
  if (database != usersDatabaseShown_) {
    usersDatabaseShown_ = database;
    emit usersDatabaseSaved(database);
  }
  accept();
}

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/bot_settings.h"
#include "settings/ini_file.h"
#include "config/optionsfrm.h"
#include "kit/printers.h"
#include "kit/temp_ini.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using dravel::BotSettings;
using dravel::INIFile;
using dravel::optionsfrm;

namespace {

// Tests the per-bot Options dialog against a temporary ini: each test saves BotSettings for a bot,
// opens optionsfrm on that ini and bot number, drives the named child widgets as a user would,
// then reads the file back with LoadBotSettings and compares it with what was entered. The
// fixture's helpers find widgets by object name and record a failure when one is missing, and
// checkedProduct turns the six product radio buttons into an index. sample builds settings whose
// every field depends on the variant, so two variants of different parity differ everywhere and
// any field the dialog fails to load or save shows up.
struct OptionsDialog : ::testing::Test {
  TempIni t;
  INIFile ini;
  OptionsDialog() { ini.FileName = t.path; }

  // Uses EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions returning
  // void; a missing widget is recorded as a failure naming it, and null is returned.
  template <class W>
  static W* child(const optionsfrm& dlg, const QString& name) {
    W* w = dlg.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  static QLineEdit* edit(const optionsfrm& dlg, const char* name) { return child<QLineEdit>(dlg, QLatin1String(name)); }
  static QCheckBox* check(const optionsfrm& dlg, const char* name) {
    return child<QCheckBox>(dlg, QLatin1String(name));
  }
  static QRadioButton* product(const optionsfrm& dlg, int i) {
    return child<QRadioButton>(dlg, QStringLiteral("prod(%1)").arg(i));
  }
  static void click(const optionsfrm& dlg, const char* button) {
    QTest::mouseClick(child<QPushButton>(dlg, QLatin1String(button)), Qt::LeftButton);
  }
  // Returns the index of the first checked button among prod(0) to prod(5), or -1 when none is
  // checked, as for a product code the dialog does not list.
  int checkedProduct(const optionsfrm& dlg) const {
    for (int i = 0; i < 6; ++i) {
      if (product(dlg, i)->isChecked()) return i;
    }
    return -1;
  }
};

// Odd variants tick every bool that even ones leave off, and the other way round, and pick other
// fixed strings, so sample(1) and sample(2) share no field value.
BotSettings sample(int variant) {
  const QString v = QString::number(variant);
  BotSettings s;
  s.Username = QStringLiteral("user") + v;
  s.Password = QStringLiteral("pass ") + v;
  s.Server = QStringLiteral("server") + v + QStringLiteral(".example");
  s.CDKey = QStringLiteral("cdkey") + v;
  s.Product = variant % 2 ? QStringLiteral("VD2D") : QStringLiteral("PXES");
  s.HomeChannel = QStringLiteral("Channel ") + v;
  s.Realm = QStringLiteral("Realm") + v;
  s.AntiIdle = QStringLiteral("/me idles ") + v;
  s.LoDCDKey = QStringLiteral("lod") + v;
  s.RealmChar = QStringLiteral("Char") + v;
  s.ConnectToRealm = variant % 2;
  s.DisplayTimestamp = !(variant % 2);
  s.EnterLeaveNotices = variant % 2;
  s.ReconnectOnDisc = !(variant % 2);
  s.WhisperWindow = variant % 2;
  s.DownloadAds = !(variant % 2);
  s.BNLSServer = QStringLiteral("bnls") + v + QStringLiteral(".example");
  s.LocalHashing = variant % 2;
  s.ChatLogs = variant % 2;
  s.Keeper = variant % 2;
  s.Trigger = variant % 2 ? QStringLiteral("!") : QStringLiteral("#");
  s.Greet = QStringLiteral("Hello %user ") + v;
  s.ClanRanks = variant % 2 ? QStringLiteral("Chieftain 90, Shaman 70") : QStringLiteral("Peon 1") + v;
  s.ConnectOnStart = !(variant % 2);
  s.Proxy = QStringLiteral("socks5://u") + v + QStringLiteral(":p@127.0.0.1:1080");
  s.PasswordInKeyring = variant % 2;
  return s;
}

TEST_F(OptionsDialog, ShowsEveryFieldAndOkSavesEveryEdit) {
  const BotSettings before = sample(1);
  dravel::SaveBotSettings(ini, 2, before);
  // Bot 1 gets other settings so the test can show that Ok writes only bot 2's section.
  dravel::SaveBotSettings(ini, 1, sample(7));

  optionsfrm dlg(ini, 2);
  EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Options for bot 2"));
  EXPECT_EQ(dlg.settings(), before);
  const std::pair<const char*, QString BotSettings::*> texts[] = {
      {"txtuser", &BotSettings::Username},   {"txtpass", &BotSettings::Password},
      {"txtserver", &BotSettings::Server},   {"txtchan", &BotSettings::HomeChannel},
      {"txtcdkey", &BotSettings::CDKey},     {"txtrealm", &BotSettings::Realm},
      {"txtidle", &BotSettings::AntiIdle},   {"txtrc", &BotSettings::RealmChar},
      {"txtlod", &BotSettings::LoDCDKey},    {"txtbnls", &BotSettings::BNLSServer},
      {"txttrigger", &BotSettings::Trigger}, {"txtgreet", &BotSettings::Greet},
      {"txtproxy", &BotSettings::Proxy},     {"txtclanranks", &BotSettings::ClanRanks}};
  const std::pair<const char*, bool BotSettings::*> checks[] = {
      {"chkcr", &BotSettings::ConnectToRealm},     {"chkdt", &BotSettings::DisplayTimestamp},
      {"chkeln", &BotSettings::EnterLeaveNotices}, {"chkrod", &BotSettings::ReconnectOnDisc},
      {"chkuww", &BotSettings::WhisperWindow},     {"chkdab", &BotSettings::DownloadAds},
      {"chklh", &BotSettings::LocalHashing},       {"chklog", &BotSettings::ChatLogs},
      {"chkkeeper", &BotSettings::Keeper},         {"chkcos", &BotSettings::ConnectOnStart},
      {"chkkr", &BotSettings::PasswordInKeyring}};
  for (const auto& [name, field] : texts) {
    EXPECT_EQ(edit(dlg, name)->text(), before.*field) << name;
  }
  for (const auto& [name, field] : checks) {
    EXPECT_EQ(check(dlg, name)->isChecked(), before.*field) << name;
  }
  // sample(1) holds VD2D, which is button 4 in the product order the ProductButtons cases map out.
  EXPECT_EQ(checkedProduct(dlg), 4);

  const BotSettings after = sample(2);
  for (const auto& [name, field] : texts) {
    edit(dlg, name)->clear();
    // The text is typed key by key, not set, so the edits go through the same input handling as a
    // user's.
    QTest::keyClicks(edit(dlg, name), after.*field);
  }
  for (const auto& [name, field] : checks) {
    check(dlg, name)->setChecked(after.*field);
  }
  // Button 1 saves PXES, the product sample(2) holds, so after still compares equal.
  product(dlg, 1)->click();

  QSignalSpy saved(&dlg, &optionsfrm::settingsSaved);
  click(dlg, "cmdok");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(dravel::LoadBotSettings(ini, 2), after);
  EXPECT_EQ(dravel::LoadBotSettings(ini, 1), sample(7));
  ASSERT_EQ(saved.count(), 1);
  // The signal carries the bot number and the settings just written.
  EXPECT_EQ(saved[0][0].value<qint16>(), 2);
  EXPECT_EQ(saved[0][1].value<BotSettings>(), after);
  EXPECT_EQ(dlg.settings(), after);
}

TEST_F(OptionsDialog, ProductButtons) {
  struct Case {
    const char* name;
    const char* stored;
    int shown;    // the button selected on opening, -1 none
    int clicked;  // -1: none
    const char* saved;
  };
  // Buttons 0 to 5 save RATS, PXES, NB2W, 3RAW, VD2D and PX2D. A stored code outside that list,
  // including an empty one or a known one in another case, selects no button and is written back
  // unchanged unless a button is clicked.
  const Case cases[] = {
      {"unlistedCodeKept", "RTSJ", -1, -1, "RTSJ"}, {"emptyKept", "", -1, -1, ""},
      {"comparedExactly", "rats", -1, -1, "rats"},  {"warcraftIII", "RTSJ", -1, 3, "3RAW"},
      {"starcraft", "PX2D", 5, 0, "RATS"},          {"broodwar", "", -1, 1, "PXES"},
      {"warcraftII", "RATS", 0, 2, "NB2W"},         {"diabloII", "", -1, 4, "VD2D"},
      {"lordOfDestruction", "3RAW", 3, 5, "PX2D"},  {"shownAndKept", "NB2W", 2, -1, "NB2W"},
  };
  for (const Case& c : cases) {
    BotSettings s;
    s.Product = QLatin1String(c.stored);
    // Every case reuses bot 1 of the same file, so the save here overwrites the previous case's
    // result before the dialog reads it.
    dravel::SaveBotSettings(ini, 1, s);
    optionsfrm dlg(ini, 1);
    EXPECT_EQ(checkedProduct(dlg), c.shown) << c.name;
    if (c.clicked >= 0) product(dlg, c.clicked)->click();
    click(dlg, "cmdok");
    EXPECT_EQ(dravel::LoadBotSettings(ini, 1).Product, QLatin1String(c.saved)) << c.name;
  }
}

TEST_F(OptionsDialog, CancelWritesNothing) {
  optionsfrm fresh(ini, 1);
  QSignalSpy saved(&fresh, &optionsfrm::settingsSaved);
  QTest::keyClicks(edit(fresh, "txtuser"), QStringLiteral("someone"));
  click(fresh, "cmdc");
  EXPECT_EQ(fresh.result(), QDialog::Rejected);
  // The file does not exist afterwards: neither opening the dialog nor cancelling it created it.
  EXPECT_FALSE(QFile::exists(t.path));  // opening only reads

  dravel::SaveBotSettings(ini, 1, sample(3));
  // These are the bytes written before opening; the edits below change a text, a box and the
  // product, and rejecting must leave these bytes identical.
  const QByteArray file = t.read();
  optionsfrm dlg(ini, 1);
  QTest::keyClicks(edit(dlg, "txtuser"), QStringLiteral("x"));
  check(dlg, "chkcr")->setChecked(false);
  product(dlg, 0)->click();
  dlg.reject();  // the window's close button
  EXPECT_EQ(t.read(), file);
  EXPECT_EQ(saved.count(), 0);
}

TEST_F(OptionsDialog, LineBreaksAreDroppedAndGreyedBoxesCountAsTicked) {
  optionsfrm dlg(ini, 1);
  // Line breaks are removed, not turned into blanks, so first, second and third end up joined.
  edit(dlg, "txtidle")->setText(QStringLiteral("first\r\nsecond\nthird"));
  edit(dlg, "txtchan")->setText(QStringLiteral("Op\nTest"));
  check(dlg, "chkdt")->setTristate(true);
  // A greyed box is neither checked nor unchecked; saving stores it as ticked.
  check(dlg, "chkdt")->setCheckState(Qt::PartiallyChecked);
  click(dlg, "cmdok");
  const BotSettings s = dravel::LoadBotSettings(ini, 1);
  EXPECT_EQ(s.AntiIdle, QStringLiteral("firstsecondthird"));
  EXPECT_EQ(s.HomeChannel, QStringLiteral("OpTest"));
  EXPECT_TRUE(s.DisplayTimestamp);
  EXPECT_EQ(dlg.settings(), s);  // what memory holds is what the file reads back
}

// A trigger is one word: blanks cannot be typed, and a cleared box keeps the default.
TEST_F(OptionsDialog, TheTriggerIsOneWordAndNeverEmpty) {
  optionsfrm dlg(ini, 1);
  QLineEdit* trigger = edit(dlg, "txttrigger");
  EXPECT_EQ(trigger->text(), QStringLiteral("."));
  trigger->clear();
  // The blank is dropped as it is typed, leaving !x.
  QTest::keyClicks(trigger, QStringLiteral("! x"));
  EXPECT_EQ(trigger->text(), QStringLiteral("!x"));
  trigger->clear();
  // A leading slash is dropped, so the trigger cannot start a server command.
  QTest::keyClicks(trigger, QStringLiteral("/go"));
  EXPECT_EQ(trigger->text(), QStringLiteral("go")) << "never a server command";
  trigger->clear();
  // Saved with the box left empty, the file gets the default "." again.
  click(dlg, "cmdok");
  EXPECT_EQ(dravel::LoadBotSettings(ini, 1).Trigger, QStringLiteral("."));
}

TEST_F(OptionsDialog, PasswordIsMaskedAndShownOnlyWhileTheButtonIsHeld) {
  optionsfrm dlg(ini, 1);
  QLineEdit* password = edit(dlg, "txtpass");
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
  auto* show = child<QPushButton>(dlg, QStringLiteral("cmdshow"));
  // Pressing alone unmasks the text, and releasing masks it again, with no click needed.
  QTest::mousePress(show, Qt::LeftButton);
  EXPECT_EQ(password->echoMode(), QLineEdit::Normal);
  QTest::mouseRelease(show, Qt::LeftButton);
  EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

TEST_F(OptionsDialog, AFailedSaveSaysSoAndKeepsTheDialogAndItsEdits) {
  QTemporaryDir folder;
  INIFile gone;
  gone.FileName = folder.filePath(QStringLiteral("Config.ini"));
  optionsfrm dlg(gone, 1);
  dlg.show();
  // Removing the folder makes the save at Ok fail, since its file cannot be created.
  ASSERT_TRUE(folder.remove());  // the folder went away while the dialog was open
  QSignalSpy saved(&dlg, &optionsfrm::settingsSaved);
  QTest::keyClicks(edit(dlg, "txtuser"), QStringLiteral("alice"));
  click(dlg, "cmdok");

  EXPECT_TRUE(dlg.isVisible());
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(saved.count(), 0);
  EXPECT_EQ(edit(dlg, "txtuser")->text(), QStringLiteral("alice"));
  auto* box = dlg.findChild<QMessageBox*>(QStringLiteral("saveError"));
  ASSERT_NE(box, nullptr) << "a save that failed is not silent";
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->text().contains(gone.FileName)) << box->text().toStdString();
  // The message quotes the file path and the system's error text.
  EXPECT_TRUE(box->text().contains(QStringLiteral("No such file or directory"))) << box->text().toStdString();
  box->close();
}

TEST_F(OptionsDialog, ClanRanksThatCannotBeReadKeepTheDialogOpenAndSayWhy) {
  optionsfrm dlg(ini, 1);
  dlg.show();
  QSignalSpy saved(&dlg, &optionsfrm::settingsSaved);
  // Warlord is not a rank the dialog accepts, so Ok refuses and leaves the file without clan
  // ranks.
  QTest::keyClicks(edit(dlg, "txtclanranks"), QStringLiteral("Warlord 90"));
  click(dlg, "cmdok");

  EXPECT_TRUE(dlg.isVisible());
  EXPECT_EQ(saved.count(), 0);
  EXPECT_EQ(dravel::LoadBotSettings(ini, 1).ClanRanks, QString());
  auto* box = dlg.findChild<QMessageBox*>(QStringLiteral("clanRanksError"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->text().contains(QStringLiteral("\"Warlord\" is no clan rank"))) << box->text().toStdString();
  box->close();

  edit(dlg, "txtclanranks")->clear();
  // Rank names in lower case are accepted, and the text is saved exactly as typed.
  QTest::keyClicks(edit(dlg, "txtclanranks"), QStringLiteral("grunt 40, peon 20"));
  click(dlg, "cmdok");
  EXPECT_EQ(saved.count(), 1);
  EXPECT_EQ(dravel::LoadBotSettings(ini, 1).ClanRanks, QStringLiteral("grunt 40, peon 20"));
}

}  // namespace

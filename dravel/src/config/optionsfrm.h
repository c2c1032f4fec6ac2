// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "settings/bot_settings.h"
#include "settings/ini_file.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QLineEdit;

namespace dravel {

// The options dialog: edits one bot's section of Config.ini. It loads the
// section when created and writes it on OK; Cancel or closing writes nothing.
// A save that fails says so in a box naming the file and the reason, and the
// dialog stays open with the user's edits. The opener stores settings() as the
// bot's settings in memory right after creating it, and again on settingsSaved.
class optionsfrm : public QDialog {
  Q_OBJECT

public:
  optionsfrm(INIFile ini, qint16 botId, QWidget* parent = nullptr);

  const qint16 BotID;

  // As loaded on opening, or as saved by OK.
  const BotSettings& settings() const { return loaded_; }

  // The users database all bots share (one program-wide setting, edited here
  // beside the bot's keeper): shown without its password; byDefault is the
  // file used while the field is empty.
  void showUsersDatabase(const QString& current, const QString& byDefault);

  // The product codes of the product buttons, top to bottom.
  static const QStringList& productCodes();

signals:
  void settingsSaved(qint16 BotID, const dravel::BotSettings& settings);
  // OK with another users database typed (empty: the default file).
  void usersDatabaseSaved(const QString& database);

private:
  void display(const BotSettings& s);
  BotSettings edited() const;
  void cmdok_Click();
  QWidget* keeperBox();

  INIFile ini_;
  BotSettings loaded_;
  QLineEdit* txtuser;
  QLineEdit* txtpass;
  QLineEdit* txtserver;
  QLineEdit* txtchan;
  QLineEdit* txtcdkey;
  QLineEdit* txtrealm;
  QLineEdit* txtidle;
  QLineEdit* txtrc;
  QLineEdit* txtlod;
  QLineEdit* txtbnls;
  QLineEdit* txtproxy;
  QButtonGroup* prod;
  QCheckBox* chkcr;
  QCheckBox* chkdt;
  QCheckBox* chkeln;
  QCheckBox* chkrod;
  QCheckBox* chkuww;
  QCheckBox* chkdab;
  QCheckBox* chklh;
  QCheckBox* chklog;
  QCheckBox* chkkeeper = nullptr;
  QLineEdit* txttrigger = nullptr;
  QLineEdit* txtgreet = nullptr;
  QLineEdit* txtclanranks = nullptr;
  QLineEdit* txtusersdb = nullptr;
  QString usersDatabaseShown_;
  QCheckBox* chkcos;
  QCheckBox* chkkr;
  QCheckBox* chkann;
  QCheckBox* chkfon;
};

}  // namespace dravel

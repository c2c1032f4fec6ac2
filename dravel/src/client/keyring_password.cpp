// SPDX-License-Identifier: GPL-3.0-or-later
// A bot's password in the desktop keyring. Every keyring call is asynchronous:
// the window goes on while the keyring answers (or asks the user to unlock it).
// When no keyring answers, one line in the bot's chat says so and the password
// stays where it was.

#include "client/mainfrm.h"

#include "settings/password_keyring.h"

namespace dravel {

namespace {

const char* const kStays =
    QT_TRANSLATE_NOOP("dravel::Mainfrm", "The desktop keyring did not take bot %1's password (%2); it stays in %3.");

}  // namespace

QString Mainfrm::keyringEntryOf(qint16 bot) const { return keyringEntry(Ini.FileName, bot); }

bool Mainfrm::readPasswordThenConnect(qint16 n) {
  const BotSettings& s = Settings[n];
  if (!s.PasswordInKeyring || !s.Password.isEmpty()) return false;  // in the file (or still waiting to move)
  readKeyringPassword(keyringEntryOf(n), this, [this, n](const KeyringAnswer& answer) {
    if (answer.ok) {
      connectComponent(n, answer.password);
      return;
    }
    const QString why = answer.missing ? tr("it holds no password for this bot") : answer.error;
    recordLine(n, wholeLine(colours::Red, tr("Could not read bot %1's password from the desktop keyring "
                                             "(%2); not connected. Type it in Options.")
                                              .arg(n)
                                              .arg(why)));
  });
  return true;
}

void Mainfrm::keyringSettingsSaved(qint16 bot, const BotSettings& before, const BotSettings& saved) {
  if (saved.PasswordInKeyring && !saved.Password.isEmpty()) {
    moveIntoKeyring(bot, saved.Password);
  } else if (!saved.PasswordInKeyring && before.PasswordInKeyring) {
    if (saved.Password.isEmpty()) {
      moveOutOfKeyring(bot);
    } else {
      deleteKeyringPassword(keyringEntryOf(bot), this, [](const KeyringAnswer&) {});  // a new one was typed
    }
  }
}

// The file keeps the password until the keyring holds it: nothing is lost if
// the keyring fails, or the program ends, meanwhile.
void Mainfrm::moveIntoKeyring(qint16 bot, const QString& password) {
  writeKeyringPassword(keyringEntryOf(bot), password, this, [this, bot, password](const KeyringAnswer& answer) {
    if (!answer.ok) {
      recordLine(bot, wholeLine(colours::Red, tr(kStays).arg(bot).arg(answer.error, Ini.FileName)));
      return;
    }
    BotSettings s = LoadBotSettings(Ini, bot);
    if (!s.PasswordInKeyring || s.Password != password) return;  // changed again meanwhile
    s.Password.clear();
    QString why;
    if (!SaveBotSettings(Ini, bot, s, &why)) {
      recordLine(bot, wholeLine(colours::Red, tr("Bot %1's password is in the desktop keyring, but %2 "
                                                 "could not be written (%3): it is still there too.")
                                                  .arg(bot)
                                                  .arg(Ini.FileName, why)));
      return;
    }
    Settings[bot] = s;
    recordLine(bot, wholeLine(colours::Ochre, tr("Bot %1's password is kept in the desktop keyring.").arg(bot)));
  });
}

// Back into the file; if the keyring cannot give it, it stays in the keyring
// and the bot keeps reading it from there.
void Mainfrm::moveOutOfKeyring(qint16 bot) {
  const QString entry = keyringEntryOf(bot);
  readKeyringPassword(entry, this, [this, bot, entry](const KeyringAnswer& answer) {
    BotSettings s = LoadBotSettings(Ini, bot);
    if (s.PasswordInKeyring || !s.Password.isEmpty()) return;  // changed again meanwhile
    if (answer.ok) s.Password = answer.password;
    if (!answer.ok && !answer.missing) s.PasswordInKeyring = true;
    QString why;
    if (!SaveBotSettings(Ini, bot, s, &why)) {
      recordLine(bot, wholeLine(colours::Red, tr("Could not write bot %1's password to %2 (%3); it stays "
                                                 "in the desktop keyring.")
                                                  .arg(bot)
                                                  .arg(Ini.FileName, why)));
      return;
    }
    Settings[bot] = s;
    if (answer.ok) {
      deleteKeyringPassword(entry, this, [](const KeyringAnswer&) {});
      recordLine(bot, wholeLine(colours::Ochre, tr("Bot %1's password is back in %2.").arg(bot).arg(Ini.FileName)));
    } else if (!answer.missing) {
      recordLine(bot, wholeLine(colours::Red, tr("Could not read bot %1's password from the desktop keyring "
                                                 "(%2); it stays there.")
                                                  .arg(bot)
                                                  .arg(answer.error)));
    }
  });
}

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>

class QObject;

namespace dravel {

// A bot's password in the desktop keyring (the Secret Service, KWallet, ...):
// one entry per bot of a settings file, under the service "Dravel". The chat
// client and the console host reach the same entry for the same file and bot.
QString keyringEntry(const QString& iniFileName, int bot);

struct KeyringAnswer {
  bool ok = false;
  bool missing = false;  // the keyring answered, and holds no such entry
  QString password;      // what a read found
  QString error;         // why it failed, in the keyring's words
};
using KeyringDone = std::function<void(const KeyringAnswer&)>;

// Asynchronous: `done` runs later on the caller's thread, once the keyring
// answered or failed, unless `context` is gone by then. Nothing waits. No
// keyring at all is a failure: a password is never written anywhere else.
void readKeyringPassword(const QString& entry, QObject* context, KeyringDone done);
void writeKeyringPassword(const QString& entry, const QString& password, QObject* context, KeyringDone done);
void deleteKeyringPassword(const QString& entry, QObject* context, KeyringDone done);

// For the console host, which has nothing else to do meanwhile: a read that
// waits for the answer in a local event loop.
KeyringAnswer readKeyringPasswordAndWait(const QString& entry);

}  // namespace dravel

// SPDX-License-Identifier: LGPL-3.0-or-later
#include "logon/refusal_texts.h"

#include <quorvane/logon_failure.h>

namespace quorvane {

namespace {

QByteArray quoted(const QByteArray& text) { return '"' + text + '"'; }

}  // namespace

QByteArray hexNumber(quint32 value, int digits) {
  return "0x" + QByteArray::number(value, 16).toUpper().rightJustified(digits, '0');
}

Refusal versionCheckRefusal(qint32 code, const QByteArray& info, qint32 versionByte) {
  const QByteArray byte = " (version byte " + hexNumber(static_cast<quint32>(versionByte), 2) + ")";
  const QByteArray update = info.isEmpty() ? QByteArray() : " The server names the update " + quoted(info) + ".";
  switch (code) {
    case 1:
      return {logon_failure::VersionInvalid,
              "The chat server refused the game version as invalid" + byte + "." + update};
    case 2: return {logon_failure::CDKeyInvalid, "The chat server refused the CD-key as invalid."};
    case 3: return {logon_failure::VersionOld, "The chat server refused the game version as old" + byte + "." + update};
    case 4: return {logon_failure::CDKeyWrongProduct, "The chat server refused the CD-key as one for another product."};
    case 5: return {logon_failure::CDKeyBanned, "The chat server refused the CD-key as banned."};
    default:
      return {logon_failure::CDKeyInUse, "The chat server refused the CD-key: it is in use by " +
                                             (info.isEmpty() ? QByteArray("someone else") : quoted(info)) + "."};
  }
}

QByteArray warcraft3CreationRefusal(const QByteArray& account, quint32 status) {
  const char* why = nullptr;
  switch (status) {
    case 0x04: why = "the name is already taken"; break;
    case 0x07: why = "the name is too short"; break;
    case 0x08: why = "the name holds a character that is not allowed"; break;
    case 0x09: why = "the name holds a word that is not allowed"; break;
    case 0x0A: why = "the name holds too few letters or digits"; break;
    case 0x0B: why = "the name holds two punctuation marks side by side"; break;
    case 0x0C: why = "the name holds too many punctuation marks"; break;
    default: break;
  }
  const QByteArray text = "The chat server refused to create the account " + quoted(account);
  if (!why) return text + " (status " + hexNumber(status, 2) + ").";
  return text + ": " + why + ".";
}

QByteArray warcraft3LogonRefusal(const QByteArray& account, quint32 status) {
  if (status == 0x05)
    return "The chat server refused the logon of the account " + quoted(account) + ": the account must be upgraded.";
  return "The chat server refused the logon of the account " + quoted(account) + " (status " + hexNumber(status, 2) +
         ").";
}

QByteArray realmLogonRefusal(const QByteArray& realm, quint32 status) {
  const QByteArray text = "The chat server refused the logon to the realm " + quoted(realm);
  if (status == 0) return text + ": no such realm.";
  if (status == 0x80000001) return text + ": the realm is unavailable.";
  if (status == 0x80000002) return text + ": the realm logon failed.";
  return text + " (status " + hexNumber(status, 8) + ").";
}

QByteArray characterRefusal(const QByteArray& character, qint32 result) {
  const QByteArray text = "The realm server refused the character " + quoted(character);
  switch (result) {
    case 0x46: return text + ": no such character.";
    case 0x7A: return text + ": the character logon failed.";
    case 0x7B: return text + ": the character has expired.";
    default: return text + " (result " + hexNumber(static_cast<quint32>(result), 2) + ").";
  }
}

QByteArray unknownReplyValue(const char* what, const char* field, quint32 value, int digits) {
  return QByteArray("The chat server answered ") + what + " with the " + field + " " + hexNumber(value, digits) +
         ", which the logon does not know; the connections were closed.";
}

QByteArray shortReply(quint8 packet, qsizetype size, const char* missing) {
  return "The chat server sent a packet " + hexNumber(packet, 2) + " of " + QByteArray::number(size) +
         " bytes, too short to hold " + missing + "; the connections were closed.";
}

QByteArray impossibleFrame(const char* server, const char* kind, quint8 id, qint32 length) {
  return QByteArray("The ") + server + " server sent a " + kind + " " + hexNumber(id, 2) + " with the length " +
         QByteArray::number(length) + ", which no " + kind + " can have; the connection was closed.";
}

}  // namespace quorvane

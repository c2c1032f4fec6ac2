// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

namespace quorvane {

// Readers of the BNLS replies, each given one whole message (header included).
// None reads past the message; a reply cut short reads as a failure.

// 0x0E: the server code the authorization proof answers. Nothing when missing.
std::optional<qint32> readAuthorizeServerCode(const QByteArray& message);

// 0x0F: whether the authorization was refused (a status other than 0).
bool authorizationRefused(const QByteArray& message);

// 0x0D: whether the NLS revision was refused (a result of 0).
bool nlsRevisionRefused(const QByteArray& message);

// 0x1A: the version check.
struct VersionCheckResult {
  enum Kind { Passed, Failed, NotOurs } kind = Failed;
  qint32 exeVersion = 0;
  qint32 exeChecksum = 0;
  QByteArray exeInfo;
  std::optional<qint32> versionByte;  // the product's version byte today, when the reply names it
};
VersionCheckResult readVersionCheckReply(const QByteArray& message);

// 0x01 (one key) and 0x0C (two keys sharing one client token).
struct KeyHashes {
  qint32 clientToken = 0;
  QByteArray block1;
  QByteArray block2;
};
std::optional<KeyHashes> readKeyHashReply(const QByteArray& message);
std::optional<KeyHashes> readKeyHashesReply(const QByteArray& message);

// 0x0B: the 20-byte hash. Nothing when the reply holds no whole hash.
std::optional<QByteArray> readHashReply(const QByteArray& message);

// 0x02, 0x03, 0x04: the Warcraft III logon values BNLS computed, and the
// Battle.net packet they go to (0x53, 0x54, 0x52), whose account name follows
// them where it has one. Nothing for a reply shorter than its values.
struct Warcraft3Values {
  quint8 packet = 0;
  QByteArray values;
  bool withUsername = false;
};
std::optional<Warcraft3Values> readWarcraft3Reply(const QByteArray& message);

}  // namespace quorvane

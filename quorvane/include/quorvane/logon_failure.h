// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

// The reason words of a logon that ended short of chat: one stable ASCII word
// each, for hosts to switch on (compare with `reason == logon_failure::WrongPassword`).
namespace quorvane::logon_failure {

// BNLS refused the bot's authorization.
inline constexpr char BNLSAuthorization[] = "BNLSAuthorization";
// BNLS refused the version check.
inline constexpr char BNLSVersionCheck[] = "BNLSVersionCheck";
// BNLS refused a CD-key.
inline constexpr char BNLSCDKey[] = "BNLSCDKey";
// The BNLS connection closed or failed during the logon.
inline constexpr char BNLSClosed[] = "BNLSClosed";
// The chat server refused the game version as invalid, after the version-byte retry.
inline constexpr char VersionInvalid[] = "VersionInvalid";
// The chat server refused the game version as old, after the version-byte retry.
inline constexpr char VersionOld[] = "VersionOld";
// The chat server refused a CD-key as invalid.
inline constexpr char CDKeyInvalid[] = "CDKeyInvalid";
// The chat server refused a CD-key as one for another product.
inline constexpr char CDKeyWrongProduct[] = "CDKeyWrongProduct";
// The chat server refused a CD-key as banned.
inline constexpr char CDKeyBanned[] = "CDKeyBanned";
// The chat server refused a CD-key as in use by someone else.
inline constexpr char CDKeyInUse[] = "CDKeyInUse";
// A CD-key that cannot be valid (length, alphabet, checksum), refused before anything is sent.
inline constexpr char CDKeyMalformed[] = "CDKeyMalformed";
// The account does not exist after the one creation attempt.
inline constexpr char AccountMissing[] = "AccountMissing";
// The chat server refused to create the account.
inline constexpr char AccountCreationFailed[] = "AccountCreationFailed";
// The chat server refused the password.
inline constexpr char WrongPassword[] = "WrongPassword";
// The chat server refused the password change.
inline constexpr char PasswordChangeRefused[] = "PasswordChangeRefused";
// The realm logon was refused (its error status), or the named realm does not exist.
inline constexpr char RealmRefused[] = "RealmRefused";
// The realm server refused the character, or the character does not exist.
inline constexpr char CharacterRefused[] = "CharacterRefused";
// The realm server closed or failed during the realm logon.
inline constexpr char RealmClosed[] = "RealmClosed";
// The chat server closed the connection before chat.
inline constexpr char ServerClosed[] = "ServerClosed";
// A socket error happened before chat.
inline constexpr char SocketError[] = "SocketError";
// The logon did not finish in time.
inline constexpr char Timeout[] = "Timeout";
// A server answered with what the logon cannot go on from: a status or result
// it does not know, a reply cut short, a frame length no frame can have.
inline constexpr char UnexpectedReply[] = "UnexpectedReply";
// With local hashing, the Warcraft III chat server could not prove that it
// holds the account (a wrong proof, or a server key no such server sends).
inline constexpr char ServerUnproven[] = "ServerUnproven";
// The proxy could not be reached, refused or closed a connection, or refused the user name and password.
inline constexpr char ProxyFailed[] = "ProxyFailed";
// The Proxy setting is not a socks5:// URL; refused before anything is sent.
inline constexpr char ProxyInvalid[] = "ProxyInvalid";

}  // namespace quorvane::logon_failure

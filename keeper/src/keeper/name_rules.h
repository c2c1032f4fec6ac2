// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace keeper {

// How the keeper reads user names. The chat service compares names without
// regard to ASCII letter case, and nothing else.

// The name with A-Z turned into a-z; other bytes kept.
QByteArray FoldName(const QByteArray& name);
bool SameName(const QByteArray& a, const QByteArray& b);

// Whether the text can stand as one name (or pattern) in a command line: 1 to
// 64 bytes, none of them a space or a control byte.
bool ValidName(const QByteArray& name);

// Whether the text holds a wildcard (`*` or `?`).
bool IsPattern(const QByteArray& text);

// Whether name matches pattern: `*` any run of bytes (none included), `?` any
// one byte, every other byte itself in any ASCII letter case. To try one
// pattern against many names, or many against one, see GlobPattern.
bool MatchesPattern(const QByteArray& pattern, const QByteArray& name);

// The account a channel name stands for. A Diablo II user shows as
// "character*account", and anyone may name a character after anyone: only the
// account counts. "*account" (as whispers are addressed) is the account too. A
// gateway suffix stays part of the name ("name@Gateway" is not "name").
QByteArray AccountOf(const QByteArray& username);

// How a user is shown wherever a name is shown (lines, lists, titles, menus,
// completion, the keeper's answers): a Diablo II user by account, "*account"
// (the character before the star is any name its player chose), anyone else
// by name. A Diablo II user the server names by bare account (as it does to
// bots on other products) is shown so when onDiablo, from the user's product.
QByteArray ShownName(const QByteArray& username, bool onDiablo = false);

// The name to put in a /kick, /ban or /w line for a user the channel shows as
// username: "*account" for a Diablo II character, the name itself otherwise.
QByteArray CommandTarget(const QByteArray& username);

}  // namespace keeper

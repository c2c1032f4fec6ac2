// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <optional>

namespace quorvane {

// A clan's rank: "initiate" (0, a member for less than a week), "peon",
// "grunt", "shaman", "chieftain" (4); "unknown rank N" for any other value.
QByteArray clanRankWord(quint8 rank);
// A roster member's status: "offline" (0), "online" (1); "unknown status N" otherwise.
QByteArray clanStatusWord(quint8 status);

// A clan tag as text: the DWORD's bytes from the most significant down, zero
// bytes left out ("SwZ" travels as 00 5A 77 53). Bytes outside printable
// ASCII stay as they are (the component passes bytes on).
QByteArray clanTagText(quint32 tag);
// The DWORD for a tag of 1 to 4 printable, non-blank ASCII characters;
// nothing for any other text.
std::optional<quint32> clanTagValue(const QByteArray& text);

}  // namespace quorvane

// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// Product codes travel in wire order: the product's tag reversed.
namespace product {
inline const QByteArray Starcraft = "RATS";
inline const QByteArray BroodWar = "PXES";
inline const QByteArray Diablo2 = "VD2D";
inline const QByteArray LordOfDestruction = "PX2D";
inline const QByteArray Warcraft2 = "NB2W";
inline const QByteArray Warcraft3 = "3RAW";
}  // namespace product

// The version byte and BNLS product number of a product the logon knows. An
// unknown code shows the "Invalid Version" box and yields 0.
qint32 getverbyte(const QByteArray& product);
qint32 getbnlsbyte(const QByteArray& product);

}  // namespace quorvane

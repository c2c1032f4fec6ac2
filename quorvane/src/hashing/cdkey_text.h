// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// A CD-key as the user typed it, made ready for decoding or for BNLS: ASCII
// letters upper-cased, dashes and white space removed. Every other byte stays,
// so a stray character still makes the key invalid rather than vanishing.
QByteArray normalizeCdKey(const QByteArray& typed);

}  // namespace quorvane

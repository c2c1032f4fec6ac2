// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/rules/user_facts.h"

#include <QByteArrayView>

namespace keeper {

namespace {

int Warcraft3Level(QByteArrayView statstring) {
  // Fields after the code, blank-separated: the icon, then the level.
  const qsizetype icon = statstring.indexOf(' ');
  if (icon < 0) return -1;
  const qsizetype levelAt = statstring.indexOf(' ', icon + 1);
  if (levelAt < 0) return -1;
  qsizetype end = statstring.indexOf(' ', levelAt + 1);
  if (end < 0) end = statstring.size();
  bool ok = false;
  const int level = statstring.sliced(levelAt + 1, end - levelAt - 1).toInt(&ok);
  return ok && level >= 0 ? level : -1;
}

int Diablo2Level(QByteArrayView statstring) {
  const qsizetype realmEnd = statstring.indexOf(',', 4);
  if (realmEnd < 0) return -1;  // an open character
  const qsizetype nameEnd = statstring.indexOf(',', realmEnd + 1);
  if (nameEnd < 0) return -1;
  const qsizetype at = nameEnd + 1 + 25;
  if (at >= statstring.size()) return -1;
  return quint8(statstring[at]);
}

}  // namespace

int StatstringLevel(const QByteArray& statstring) {
  const QByteArrayView code = QByteArrayView(statstring).first(qMin<qsizetype>(4, statstring.size()));
  if (code == "3RAW" || code == "PX3W") return Warcraft3Level(statstring);
  if (code == "VD2D" || code == "PX2D") return Diablo2Level(statstring);
  return -1;
}

}  // namespace keeper

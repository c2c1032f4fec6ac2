// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/rules/user_facts.h"

#include <QByteArrayView>

namespace keeper {

namespace {

// Takes the field after the second blank, counting from the four-byte code: in "3RAW 1R3W 12 Clan"
// the blanks sit at 4 and 9, so the level is the text from 10 up to the next blank.
int Warcraft3Level(QByteArrayView statstring) {
  // Fields after the code, blank-separated: the icon, then the level.
  const qsizetype icon = statstring.indexOf(' ');
  if (icon < 0) return -1;
  const qsizetype levelAt = statstring.indexOf(' ', icon + 1);
  if (levelAt < 0) return -1;
  qsizetype end = statstring.indexOf(' ', levelAt + 1);
  // No blank after the level (no clan): the level runs to the end of the text.
  if (end < 0) end = statstring.size();
  bool ok = false;
  const int level = statstring.sliced(levelAt + 1, end - levelAt - 1).toInt(&ok);
  // Text that is not a number, or a negative number, gives -1 like a missing field.
  return ok && level >= 0 ? level : -1;
}

int Diablo2Level(QByteArrayView statstring) {
  // The search starts at 4, past the product code, so the first comma found is the one ending the
  // realm.
  const qsizetype realmEnd = statstring.indexOf(',', 4);
  if (realmEnd < 0) return -1;  // an open character
  const qsizetype nameEnd = statstring.indexOf(',', realmEnd + 1);
  if (nameEnd < 0) return -1;
  // In "PX2DRealm,Name," the name ends at 14, so the level byte is at 40; it is read unsigned, so
  // 0 to 255.
  const qsizetype at = nameEnd + 1 + 25;
  if (at >= statstring.size()) return -1;
  return quint8(statstring[at]);
}

// The decimal number at `at` in the text, or -1.
int NumberAt(QByteArrayView text, qsizetype at) {
  qsizetype end = at;
  while (end < text.size() && end - at < 6 && text[end] >= '0' && text[end] <= '9') ++end;
  if (end == at) return -1;
  return text.sliced(at, end - at).toInt();
}

int DescribedLevel(QByteArrayView text) {
  if (text.startsWith("Warcraft III")) {
    const qsizetype at = text.indexOf("(Level: ");
    // 8 skips "(Level: " itself.
    return at < 0 ? -1 : NumberAt(text, at + 8);
  }
  if (!text.startsWith("Diablo II")) return -1;
  // The character's name holds no comma: the last ", a " starts its description.
  qsizetype at = text.lastIndexOf(", a ");
  if (at < 0) return -1;
  at += 4;
  for (const char* word : {"dead ", "hardcore "}) {
    // The words are skipped only in this order: "dead hardcore level" passes, "hardcore dead
    // level" does not.
    if (text.sliced(at).startsWith(word)) at += qsizetype(qstrlen(word));
  }
  if (!text.sliced(at).startsWith("level ")) return -1;
  return NumberAt(text, at + 6);
}

}  // namespace

int StatstringLevel(const QByteArray& statstring) {
  // Texts shorter than four bytes compare as shorter codes, match none and go to DescribedLevel.
  const QByteArrayView code = QByteArrayView(statstring).first(qMin<qsizetype>(4, statstring.size()));
  if (code == "3RAW" || code == "PX3W") return Warcraft3Level(statstring);
  if (code == "VD2D" || code == "PX2D") return Diablo2Level(statstring);
  return DescribedLevel(statstring);
}

}  // namespace keeper

// SPDX-License-Identifier: LGPL-3.0-or-later
#include "statstring/describe_diablo2_character.h"

#include "statstring/append_formatted.h"
#include "statstring/append_text.h"

#include <array>

namespace quorvane {

namespace {

constexpr int unknownClass = 7;

const std::array<const char*, 8> classNames = {"amazon",    "sorceress", "necromancer", "paladin",
                                               "barbarian", "druid",     "assassin",    "unknown class"};

// The text of `s` from `from` up to the next comma (or the end); `next` is set
// past that comma, or to the end when there is none.
QByteArrayView upToComma(QByteArrayView s, qsizetype from, qsizetype& next) {
  if (from >= s.size()) {
    next = s.size();
    return {};
  }
  const qsizetype comma = s.indexOf(',', from);
  if (comma < 0) {
    next = s.size();
    return s.sliced(from);
  }
  next = comma + 1;
  return s.sliced(from, comma - from);
}

// The byte at `i`, or 0 past the end.
quint8 byteIn(QByteArrayView v, qsizetype i) { return i >= 0 && i < v.size() ? static_cast<quint8>(v[i]) : 0; }

const char* title(int completed, bool expansion, bool hardcore, bool female) {
  if (completed < 1 || completed > 3) return "";
  const int row = completed - 1;
  if (expansion) {
    static const char* const softcore[] = {"Slayer ", "Champion ", nullptr};
    static const char* const hard[] = {"Destroyer ", "Conquerer ", "Guardian "};
    if (hardcore) return hard[row];
    if (row == 2) return female ? "Matriarch " : "Patriarch ";
    return softcore[row];
  }
  static const char* const maleSoft[] = {"Sir ", "Lord ", "Baron "};
  static const char* const maleHard[] = {"Count ", "Duke ", "King "};
  static const char* const femaleSoft[] = {"Dame ", "Lady ", "Baroness "};
  static const char* const femaleHard[] = {"Countess ", "Duchess ", "Queen "};
  if (female) return hardcore ? femaleHard[row] : femaleSoft[row];
  return hardcore ? maleHard[row] : maleSoft[row];
}

}  // namespace

QByteArray DescribeDiablo2Character(const QByteArray& statstring) {
  const QByteArrayView code = QByteArrayView(statstring).first(qMin<qsizetype>(4, statstring.size()));
  QByteArray out;
  out.reserve(128);
  out.append(code == "VD2D" ? "Diablo II (" : "Diablo II: Lord of Destruction (");
  if (statstring.size() <= 4) {
    AppendText(out, "Open Character).");
    return out;
  }

  qsizetype next = 4;
  const QByteArrayView realm = upToComma(statstring, next, next);
  const QByteArrayView name = upToComma(statstring, next, next);
  const QByteArrayView data = QByteArrayView(statstring).sliced(next);

  // A class byte of 0 has no class; bytes past the seven classes are unknown too.
  const int classIndex = byteIn(data, 13) - 1;
  const int cls = classIndex < 0 || classIndex > 6 ? unknownClass : classIndex;
  const bool female = cls == 0 || cls == 1 || cls == 6;
  const int level = byteIn(data, 25);
  const quint8 flags = byteIn(data, 26);
  const bool hardcore = flags & 0x04;
  const bool dead = flags & 0x08;
  const bool expansion = code == "PX2D" && (flags & 0x20);
  const int completed = (byteIn(data, 27) & 0x18) >> 3;

  AppendText(out, title(completed, expansion, hardcore, female));
  AppendFormatted(out, "%s, a ", {name});
  if (hardcore) {
    if (dead) AppendText(out, "dead ");
    AppendFormatted(out, "hardcore level %s ", {level});
  } else {
    AppendFormatted(out, "level %s ", {level});
  }
  AppendFormatted(out, "%s on realm %s).", {classNames[static_cast<size_t>(cls)], realm});
  return out;
}

}  // namespace quorvane

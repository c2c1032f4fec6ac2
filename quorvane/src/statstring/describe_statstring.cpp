// SPDX-License-Identifier: LGPL-3.0-or-later
#include "statstring/describe_statstring.h"

#include "statstring/append_formatted.h"
#include "statstring/append_text.h"
#include "statstring/describe_diablo2_character.h"

#include <QVarLengthArray>

namespace quorvane {

namespace {

// The blank-separated fields from `offset` on, as views into the statstring;
// two blanks give an empty field.
using Fields = QVarLengthArray<QByteArrayView, 16>;

Fields fieldsFrom(const QByteArray& statstring, qsizetype offset) {
  Fields fields;
  const QByteArrayView rest = QByteArrayView(statstring).sliced(qMin(offset, statstring.size()));
  qsizetype start = 0;
  for (;;) {
    const qsizetype blank = rest.indexOf(' ', start);
    if (blank < 0) break;
    fields.append(rest.sliced(start, blank - start));
    start = blank + 1;
  }
  fields.append(rest.sliced(start));
  return fields;
}

QByteArrayView field(const Fields& fields, qsizetype i) { return i < fields.size() ? fields[i] : QByteArrayView(); }

// A field read as a decimal number; missing or not a number reads as 0.
qint64 number(const Fields& fields, qsizetype i) {
  bool ok = false;
  const qint64 n = field(fields, i).toLongLong(&ok);
  return ok ? n : 0;
}

struct StarcraftTemplates {
  const char* code;
  const char* ladder;
  const char* plain;
  const char* bot;
};

const StarcraftTemplates starcraftFamily[] = {
    {"RATS", "Starcraft%s (%s wins, with a rating of %s on the ladder).", "Starcraft%s (%s wins).",
     "a Starcraft %sbot."},
    {"PXES", "Starcraft: Brood War%s (%s wins, with a rating of %s on the ladder).",
     "Starcraft: Brood War%s (%s wins).", "a Starcraft: Brood War %sbot."},
    {"RTSJ", "Japanese Starcraft%s (%s wins, with a rating of %s on the ladder).", "Japanese Starcraft%s (%s wins).",
     "a Japanese Starcraft %sbot."},
    {"NB2W", "Warcraft II%s (%s wins, with a rating of %s on the ladder).", "Warcraft II%s (%s wins).",
     "a Warcraft II %sbot."},
};

constexpr qsizetype gameFieldCount = 9;

void describeStarcraft(const StarcraftTemplates& t, const QByteArray& statstring, QByteArray& output) {
  const Fields fields = fieldsFrom(statstring, 5);
  const QByteArray spawn = number(fields, 3) == 1 ? " (spawn) " : "";
  if (fields.size() != gameFieldCount) {
    AppendFormatted(output, t.bot, {spawn});
  } else if (number(fields, 0) > 0) {
    AppendFormatted(output, t.ladder, {spawn, fields[2], fields[0]});
  } else {
    AppendFormatted(output, t.plain, {spawn, fields[2]});
  }
}

QByteArray raceName(char letter) {
  switch (letter) {
    case 'R': return "Random";
    case 'H': return "Humans";
    case 'O': return "Orcs";
    case 'N': return "Night Elves";
    case 'U': return "Undead";
    default: return {};
  }
}

void describeWarcraft3(const QByteArray& statstring, QByteArray& output) {
  if (statstring.size() <= 4) {
    AppendText(output, "Warcraft III: Reign of Chaos.");
    return;
  }
  const Fields fields = fieldsFrom(statstring, 4);
  const QByteArrayView icon = field(fields, 1);
  const QByteArray race = icon.size() >= 2 ? raceName(icon[1]) : QByteArray();
  AppendFormatted(output, "Warcraft III: Reign of Chaos (Level: %s, best race: %s).", {field(fields, 2), race});
}

QByteArray diabloClass(QByteArrayView text) {
  if (text == "0") return "warrior";
  if (text == "1") return "rogue";
  if (text == "2") return "sorceror";
  return {};
}

void describeDiablo(const QByteArray& templ, const QByteArray& botText, const QByteArray& statstring,
                    QByteArray& output) {
  const Fields f = fieldsFrom(statstring, 5);
  if (f.size() != gameFieldCount) {
    AppendText(output, botText);
    return;
  }
  AppendFormatted(output, templ, {f[0], diabloClass(f[2]), f[1], f[3], f[4], f[5], f[6], f[7]});
}

}  // namespace

void DescribeStatstring(const QByteArray& statstring, QByteArray& output) {
  const QByteArrayView code = QByteArrayView(statstring).first(qMin<qsizetype>(4, statstring.size()));
  if (code == "3RAW") return describeWarcraft3(statstring, output);
  if (code == "RHSS") return AppendText(output, "Starcraft Shareware.");
  for (const StarcraftTemplates& t : starcraftFamily) {
    if (code == t.code) return describeStarcraft(t, statstring, output);
  }
  if (code == "RHSD") {
    return describeDiablo(
        "Diablo shareware (Level %s %s with %s dots, %s strength, %s magic, %s dexterity, %s vitality, and %s gold).",
        "a Diablo shareware bot.", statstring, output);
  }
  if (code == "LTRD") {
    return describeDiablo(
        "Diablo (Level %s %s with %s dots, %s strength, %s magic, %s dexterity, %s vitality, and %s gold).",
        "a Diablo bot.", statstring, output);
  }
  if (code == "PX2D" || code == "VD2D") return AppendText(output, DescribeDiablo2Character(statstring));
  if (code == "TAHC") return AppendText(output, "a Chat bot.");
}

}  // namespace quorvane

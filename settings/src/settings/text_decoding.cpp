// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/text_decoding.h"

#include <QStringDecoder>

#include <algorithm>
#include <iterator>

namespace dravel {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned
// bytes keep their Latin-1 (C1 control) meaning.
constexpr char16_t kHighControls[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                        0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Maps each byte to exactly one UTF-16 unit, so the text has as many characters as the input has
// bytes. Bytes 0x80..0x9F go through the table at index b - 0x80, and every other byte keeps its
// own value, as in Latin-1.
QString decodeWindows1252(const QByteArray& bytes) {
  QString text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    text.append(QChar(b >= 0x80 && b < 0xA0 ? kHighControls[b - 0x80] : char16_t(b)));
  }
  return text;
}

}  // namespace

// Characters below 0x80 or in 0xA0..0xFF become the same byte. Any other character must appear in
// the table, and its index plus 0x80 is the byte: U+0081 sits at index 1 and gives back 0x81. Each
// UTF-16 unit is checked alone, so a surrogate half is never found and the whole text yields
// nothing.
std::optional<QByteArray> encodeWindows1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
      bytes.append(char(u));
      continue;
    }
    const auto* found = std::find(std::begin(kHighControls), std::end(kHighControls), u);
    if (found == std::end(kHighControls)) {
      return std::nullopt;
    }
    bytes.append(char(0x80 + (found - std::begin(kHighControls))));
  }
  return bytes;
}

QString decodeText(const QByteArray& bytes) {
  // Plain ASCII, most of any channel's text, reads the same either way.
  if (std::all_of(bytes.cbegin(), bytes.cend(), [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
    return QString::fromLatin1(bytes);
  }
  // Stateless with hasError: one invalid sequence anywhere sends the whole input to Windows-1252,
  // so the result is never a mix of the two encodings.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8.decode(bytes);
  if (!utf8.hasError()) {
    return text;
  }
  return decodeWindows1252(bytes);
}

}  // namespace dravel

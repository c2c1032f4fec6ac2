// SPDX-License-Identifier: LGPL-3.0-or-later
#include "flow/chat_text.h"

#include "flow/line_splitter.h"
#include "flow/message_command.h"
#include "flow/send_rule.h"

namespace quorvane {

namespace {

constexpr char kQuote = '\'';

// The length of the blank at `at`, 0 when there is none: an ASCII space or
// control byte, a Latin-1 no-break space or next-line byte, or the UTF-8 form
// of a Unicode space, line or paragraph separator, zero-width or joining
// character, or byte order mark.
qsizetype blankAt(const QByteArray& s, qsizetype at) {
  const auto byte = [&](qsizetype i) { return i < s.size() ? static_cast<unsigned char>(s[i]) : 0u; };
  const unsigned b0 = byte(at);
  if (b0 <= 0x20 || b0 == 0x7F) return at < s.size() ? 1 : 0;
  if (b0 == 0xC2 && (byte(at + 1) == 0xA0 || byte(at + 1) == 0x85 || byte(at + 1) == 0xAD)) return 2;
  if (b0 == 0xA0 || b0 == 0x85 || b0 == 0xAD) return 1;  // the same, in Windows-1252 text
  const unsigned b1 = byte(at + 1);
  const unsigned b2 = byte(at + 2);
  if (b0 == 0xE1 && b1 == 0x9A && b2 == 0x80) return 3;  // U+1680
  if (b0 == 0xE1 && b1 == 0xA0 && b2 == 0x8E) return 3;  // U+180E
  if (b0 == 0xE2 && b1 == 0x80 && ((b2 >= 0x80 && b2 <= 0x8F) || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF)) {
    return 3;  // U+2000..U+200F, U+2028, U+2029, U+202F
  }
  if (b0 == 0xE2 && b1 == 0x81 && b2 >= 0x9F && b2 <= 0xAF) return 3;  // U+205F..U+206F
  if (b0 == 0xE3 && b1 == 0x80 && b2 == 0x80) return 3;                // U+3000
  if (b0 == 0xEF && b1 == 0xBB && b2 == 0xBF) return 3;                // U+FEFF
  return 0;
}

qsizetype firstVisible(const QByteArray& line) {
  qsizetype at = 0;
  while (at < line.size()) {
    const qsizetype blank = blankAt(line, at);
    if (blank == 0) break;
    at += blank;
  }
  return at;
}

QByteArray withoutControls(QByteArray text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
  }
  return text;
}

}  // namespace

bool mayReadAsCommand(const QByteArray& line) {
  const qsizetype at = firstVisible(line);
  return at < line.size() && line[at] == '/';
}

QByteArrayList splitChatText(const QByteArray& text) {
  const QByteArray clean = withoutControls(text);
  const MessageCommand command = messageCommand(clean);
  const bool keepsForm =
      (command.kind == MessageCommand::Kind::Emote || command.kind == MessageCommand::Kind::Whisper) &&
      command.prefixLength < clean.size() && clean[command.prefixLength - 1] == ' ';
  QByteArrayList pieces;
  if (!keepsForm && quotaUnits(clean) <= send_rule::QuotaUnitsPerSpan && !mayReadAsCommand(clean)) {
    if (firstVisible(clean) < clean.size()) pieces.append(clean);
    return pieces;
  }
  if (keepsForm) {
    const QByteArray prefix = clean.left(command.prefixLength);
    for (QByteArray& piece : splitLine(clean.mid(command.prefixLength), messageRoom(prefix))) {
      if (firstVisible(piece) < piece.size()) pieces.append(prefix + piece);
    }
    return pieces;
  }
  // Room for the quote mark a piece may need.
  for (QByteArray piece : splitLine(clean, messageRoom(QByteArray(1, kQuote)))) {
    const qsizetype visible = firstVisible(piece);
    if (visible == piece.size()) continue;
    if (piece[visible] == '/') piece = kQuote + piece.mid(visible);
    pieces.append(piece);
  }
  return pieces;
}

}  // namespace quorvane

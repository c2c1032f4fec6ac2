// SPDX-License-Identifier: LGPL-3.0-or-later
#include "flow/line_splitter.h"

#include "flow/message_command.h"
#include "flow/send_rule.h"

namespace quorvane {

namespace {

bool isContinuationByte(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

// Where to cut `line` between `from` and `limit` (exclusive of `from`): before
// the lead byte of a character that would not fit whole. A UTF-8 character has
// at most 3 continuation bytes; more in a row are not UTF-8 and are cut at the limit.
qsizetype characterBoundary(const QByteArray& line, qsizetype from, qsizetype limit) {
  qsizetype at = limit;
  for (int steps = 0; steps < 3 && at > from && isContinuationByte(line[at]); ++steps) --at;
  if (at == from || isContinuationByte(line[at])) return limit;
  return at;
}

// The end of the last word that fits: a space at or before `limit` that follows
// a byte other than a space; -1 when there is none.
qsizetype lastWordEnd(const QByteArray& line, qsizetype from, qsizetype limit) {
  for (qsizetype at = limit; at > from; --at)
    if (line[at] == ' ' && line[at - 1] != ' ') return at;
  return -1;
}

}  // namespace

qsizetype messageRoom(const QByteArray& prefix) {
  for (qsizetype room = send_rule::ServerMaxLineBytes - prefix.size(); room > 0; --room)
    if (quotaUnits(prefix + QByteArray(room, 'x')) <= send_rule::QuotaUnitsPerSpan) return room;
  return 0;
}

QByteArrayList splitLine(const QByteArray& line, qsizetype maxBytes) {
  QByteArrayList pieces;
  if (maxBytes < 1) maxBytes = 1;
  qsizetype from = 0;
  const qsizetype size = line.size();
  while (size - from > maxBytes) {
    const qsizetype limit = from + maxBytes;
    qsizetype cut = lastWordEnd(line, from, limit);
    qsizetype next = cut;
    if (cut == -1) {
      cut = characterBoundary(line, from, limit);
      next = cut;
    } else {
      while (next < size && line[next] == ' ') ++next;
    }
    pieces.append(line.mid(from, cut - from));
    from = next;
  }
  if (from < size) pieces.append(line.mid(from));
  return pieces;
}

QByteArrayList splitForChat(const QByteArray& line) {
  if (line.isEmpty()) return {};
  if (quotaUnits(line) <= send_rule::QuotaUnitsPerSpan) return {line};
  const MessageCommand command = messageCommand(line);
  if (command.kind == MessageCommand::Kind::None) {
    if (line.startsWith('/')) return {line};
    return splitLine(line, messageRoom({}));
  }
  const QByteArray prefix = line.left(command.prefixLength);
  const qsizetype room = messageRoom(prefix);
  if (room == 0 || command.prefixLength == line.size()) return {line};
  QByteArrayList pieces = splitLine(line.mid(command.prefixLength), room);
  for (QByteArray& piece : pieces) piece.prepend(prefix);
  return pieces;
}

}  // namespace quorvane

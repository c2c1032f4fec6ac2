// SPDX-License-Identifier: LGPL-3.0-or-later
#include "flow/message_command.h"

namespace quorvane {

namespace {

qsizetype skipSpaces(const QByteArray& line, qsizetype at) {
  while (at < line.size() && line[at] == ' ') ++at;
  return at;
}

qsizetype wordEnd(const QByteArray& line, qsizetype at) {
  while (at < line.size() && line[at] != ' ') ++at;
  return at;
}

MessageCommand::Kind kindOf(const QByteArray& word) {
  using Kind = MessageCommand::Kind;
  const QByteArray w = word.toLower();
  if (w == "/w" || w == "/whisper" || w == "/m" || w == "/msg") return Kind::Whisper;
  if (w == "/r" || w == "/reply") return Kind::Reply;
  if (w == "/me" || w == "/emote") return Kind::Emote;
  return Kind::None;
}

}  // namespace

MessageCommand messageCommand(const QByteArray& line) {
  if (!line.startsWith('/')) return {};
  const qsizetype commandEnd = wordEnd(line, 0);
  const MessageCommand::Kind kind = kindOf(line.left(commandEnd));
  if (kind == MessageCommand::Kind::None) return {};
  qsizetype prefix = skipSpaces(line, commandEnd);
  if (kind == MessageCommand::Kind::Whisper) prefix = skipSpaces(line, wordEnd(line, prefix));
  return {kind, prefix};
}

}  // namespace quorvane

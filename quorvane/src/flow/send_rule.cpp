// SPDX-License-Identifier: LGPL-3.0-or-later
#include "flow/send_rule.h"

#include "flow/message_command.h"

#include <algorithm>

namespace quorvane {

using namespace send_rule;

namespace {

int unitsForLength(qsizetype length) {
  return static_cast<int>(std::max<qsizetype>(1, (length + QuotaBytesPerUnit - 1) / QuotaBytesPerUnit));
}

}  // namespace

int quotaUnits(const QByteArray& text) {
  int units = unitsForLength(text.size());
  // The emote command is charged once as a command and once more as the text it says.
  const MessageCommand command = messageCommand(text);
  if (command.kind == MessageCommand::Kind::Emote && command.prefixLength < text.size())
    units += unitsForLength(text.size() - command.prefixLength);
  return units;
}

int creditCost(const QByteArray& text) {
  const qsizetype length = text.size();
  const qsizetype within = std::min<qsizetype>(length, CostThresholdBytes);
  const qsizetype beyond = length - within;
  return static_cast<int>(CostPerPacket + CostPerByte * within + CostPerByteBeyond * beyond);
}

void SendHistory::record(qint64 at, const QByteArray& text) {
  const qint64 balance = balanceAt(at) - creditCost(text) * MsPerCredit;
  m_balanceTime = m_started ? std::max(m_balanceTime, at) : at;
  m_balance = balance;
  m_started = true;
  // Packets that have left the span of this one can no longer matter.
  while (!m_recent.isEmpty() && m_recent.first().at <= at - QuotaSpan) m_recent.removeFirst();
  m_recent.append({at, quotaUnits(text)});
}

int SendHistory::unitsInSpan(qint64 at) const {
  int units = 0;
  for (const Sent& sent : m_recent)
    if (sent.at > at - QuotaSpan && sent.at <= at) units += sent.units;
  return units;
}

double SendHistory::credits(qint64 at) const { return static_cast<double>(balanceAt(at)) / MsPerCredit; }

qint64 SendHistory::quotaReleaseTime(qint64 now, int units) const {
  int inSpan = unitsInSpan(now);
  qint64 release = now;
  // The oldest packets leave the span first; wait for as many as must go.
  for (const Sent& sent : m_recent) {
    if (inSpan + units <= QuotaUnitsPerSpan) break;
    if (sent.at <= now - QuotaSpan) continue;
    inSpan -= sent.units;
    release = std::max(release, sent.at + QuotaSpan);
  }
  return release;
}

qint64 SendHistory::creditReleaseTime(qint64 now) const {
  const qint64 balance = balanceAt(now);
  return balance >= 0 ? now : now - balance;
}

qint64 SendHistory::balanceAt(qint64 at) const {
  if (!m_started) return CreditsAtStart * MsPerCredit;
  // A clock read earlier than the last packet earns nothing rather than losing credits.
  const qint64 earned = std::max<qint64>(0, at - m_balanceTime);
  return std::min(CreditsMax * MsPerCredit, m_balance + earned);
}

qint64 releaseTime(const SendHistory& history, qint64 now, const QByteArray& text) {
  return std::max(history.quotaReleaseTime(now, quotaUnits(text)), history.creditReleaseTime(now));
}

}  // namespace quorvane

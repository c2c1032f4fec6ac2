// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QList>

namespace quorvane {

// When a chat packet (0x0E: a chat line or a slash command) may leave without
// the server warning, dropping lines or disconnecting the bot. Two rules hold
// at once and the stricter decides:
//
// The quota of the open-source chat server with its default settings. It
// charges every chat packet one unit per started 40 bytes of its text (the
// text as received, without the terminating zero; at least one unit), keeps
// the packets of the last 5 seconds counted in whole seconds, warns and drops
// the line when they reach 5 units and disconnects at 7 to 10. Counted in whole
// seconds, its window covers less than 5 seconds of real time; we never let
// more than 4 units leave in any 6 seconds, a second to spare for the network.
// An emote ("/me", "/emote") is charged twice: the whole command, then its text.
//
// The credit rule used against the official servers. The bot holds credits:
// 200 when the first packet of a connection leaves, one more every 7 ms, at
// most 600. A packet costs 200, plus 7 per byte of its text, 8 per byte beyond
// 200 bytes. A packet leaves once the balance is no longer negative, and its
// cost is then taken, which may leave the balance in debt for the next packet
// to wait out. (A packet that had to wait for its whole cost first could never
// leave once its text is longer than 57 bytes: the balance stops at 600.)
//
// Times are milliseconds on one monotonic clock, supplied by the caller.
namespace send_rule {
inline constexpr int QuotaBytesPerUnit = 40;
inline constexpr int QuotaUnitsPerSpan = 4;
inline constexpr qint64 QuotaSpan = 6000;
inline constexpr int CreditsAtStart = 200;
inline constexpr int CreditsMax = 600;
inline constexpr qint64 MsPerCredit = 7;
inline constexpr int CostPerPacket = 200;
inline constexpr int CostPerByte = 7;
inline constexpr int CostPerByteBeyond = 8;
inline constexpr int CostThresholdBytes = 200;
// The open-source server refuses longer lines.
inline constexpr int ServerMaxLineBytes = 200;
}  // namespace send_rule

// The units the open-source server charges for a chat packet with this text.
int quotaUnits(const QByteArray& text);
// The credits the credit rule charges for a chat packet with this text.
int creditCost(const QByteArray& text);

// What the rules still need of the chat packets sent on one connection: the
// quota units of the last 6 seconds and the credit balance. A new connection
// starts a new history.
class SendHistory {
public:
  // A packet with this text left at `at`.
  void record(qint64 at, const QByteArray& text);

  // Units of the packets sent in the 6 seconds up to and including `at`.
  int unitsInSpan(qint64 at) const;
  // Credits at `at` (negative while in debt).
  double credits(qint64 at) const;
  // Packets still remembered for the quota; never more than the span holds.
  qsizetype remembered() const { return m_recent.size(); }

  // The earliest time from `now` on at which the quota lets `units` more leave.
  // A packet of more units than the span allows waits until nothing else is in it.
  qint64 quotaReleaseTime(qint64 now, int units) const;
  // The earliest time from `now` on at which the credit balance is not negative.
  qint64 creditReleaseTime(qint64 now) const;

private:
  struct Sent {
    qint64 at;
    int units;
  };
  // The balance in milliseconds of earning (credits times 7), so that earning is
  // exact integer arithmetic: one unit per millisecond.
  qint64 balanceAt(qint64 at) const;

  QList<Sent> m_recent;  // oldest first
  bool m_started = false;
  qint64 m_balance = 0;
  qint64 m_balanceTime = 0;
};

// The earliest time, `now` or later, at which a chat packet with this text may
// leave after the packets in `history`.
qint64 releaseTime(const SendHistory& history, qint64 now, const QByteArray& text);

}  // namespace quorvane

// SPDX-License-Identifier: GPL-3.0-or-later
#include "simulation/flood_quota.h"

#include <algorithm>

namespace simulation {

namespace {

constexpr int kBytesPerUnit = 40;
constexpr qint64 kKeptSeconds = 5;
constexpr int kWarnAt = 5;
constexpr int kDisconnectAt = 7;
constexpr qsizetype kLongestLine = 200;

}  // namespace

const QByteArray FloodQuota::QuotaWarning = "Your message quota has been exceeded!";
const QByteArray FloodQuota::LengthWarning = "Your line length quota has been exceeded!";

FloodQuota::Verdict FloodQuota::receive(qint64 ms, const QByteArray& text) {
  if (text.size() > kLongestLine) return Verdict::TooLong;
  const qint64 second = ms / 1000;
  while (!m_kept.isEmpty() && second >= m_kept.first().first + kKeptSeconds) m_units -= m_kept.takeFirst().second;
  // Rounds up to whole units of 40 bytes, at least one: an empty line costs 1, 40 bytes cost 1, 41
  // bytes cost 2 and 200 bytes cost 5.
  const int units = std::max(1, static_cast<int>((text.size() + kBytesPerUnit - 1) / kBytesPerUnit));
  m_kept.append({second, units});
  m_units += units;
  // Warned and disconnected lines stay counted, so every further line keeps the total at or above
  // the limit until entries expire.
  if (m_units >= kDisconnectAt) return Verdict::Disconnected;
  if (m_units >= kWarnAt) return Verdict::Warned;
  return Verdict::Said;
}

}  // namespace simulation

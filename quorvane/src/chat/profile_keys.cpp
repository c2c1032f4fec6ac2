#include "chat/profile_keys.h"

#include <quorvane/quorvane.h>

#include "chat/session.h"
#include "chat/tick_count.h"

#include <QPointer>

namespace quorvane {

namespace {

constexpr quint8 kReadKeys = 0x26;
constexpr quint8 kWriteKeys = 0x27;
constexpr qsizetype kReplyValuesAt = 16;

// The zero-terminated values of a reply. A last value without its terminator
// still counts; the empty piece after the last terminator does not.
QList<QByteArray> replyValues(const QByteArray& frame) {
  QList<QByteArray> values = frame.mid(kReplyValuesAt).split('\0');
  if (values.last().isEmpty()) values.removeLast();
  return values;
}

}  // namespace

void requestProfileKeys(Session& s, const QByteArray& username, const QList<QByteArray>& keyNames) {
  s.pendingKeys = keyNames;
  s.buffer.InsertDWORD(1);
  s.buffer.InsertDWORD(static_cast<qint32>(keyNames.size()));
  s.buffer.InsertDWORD(static_cast<qint32>(tickCount()));
  s.buffer.InsertNTString(username);
  for (const QByteArray& name : keyNames) s.buffer.InsertNTString(name);
  s.buffer.SendPacket(*s.wsBnet, kReadKeys);
}

void handleProfileReply(Quorvane& q, Session& s, const QByteArray& frame) {
  // Taken before raising anything, so a host that asks again from a KeyReturn
  // handler keeps its new names waiting.
  QList<QByteArray> names;
  names.swap(s.pendingKeys);
  if (names.isEmpty()) return;
  const QList<QByteArray> values = replyValues(frame);
  const QPointer<Quorvane> alive(&q);
  for (qsizetype i = 0; i < names.size() && i < values.size(); ++i) {
    emit q.KeyReturn(names[i], values[i]);
    if (!alive) return;  // the host destroyed the component from the event
  }
}

void writeProfileKeys(Session& s, const QByteArray& username, const QList<QByteArray>& namesThenValues) {
  const qsizetype pairs = namesThenValues.size() / 2;
  if (pairs == 0) return;
  s.buffer.InsertDWORD(1);
  s.buffer.InsertDWORD(static_cast<qint32>(pairs));
  s.buffer.InsertNTString(username);
  for (qsizetype i = 0; i < 2 * pairs; ++i) s.buffer.InsertNTString(namesThenValues[i]);
  s.buffer.SendPacket(*s.wsBnet, kWriteKeys);
}

}  // namespace quorvane

// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QObject>

namespace quorvane {

// Decodes chat-event packets (0x0F) into one of its twelve events. Holds no state.
class bnetchat : public QObject {
  Q_OBJECT
public:
  using QObject::QObject;

  void DispatchMessage(const QByteArray& databuf);

signals:
  void OnUser(const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping);
  void OnJoin(const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping);
  void OnLeave(const QByteArray& Username, qint32 flags);
  void OnWhisperFrom(const QByteArray& Username, qint32 flags, const QByteArray& Message);
  void OnTalk(const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping);
  void OnChannel(const QByteArray& ChannelName, qint32 flags);
  void OnFlags(const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping);
  void OnWhisperTo(const QByteArray& Username, qint32 flags, const QByteArray& Message, qint32 Ping);
  void OnInfo(const QByteArray& Message);
  void OnError(const QByteArray& Message);
  void OnEmote(const QByteArray& Username, qint32 flags, const QByteArray& Message);
  void OnUnknown(const QByteArray& UnknownString);
};

}  // namespace quorvane

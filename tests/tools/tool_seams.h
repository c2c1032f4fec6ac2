// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/icmp_echo.h"
#include "tools/name_service.h"
#include "tools/sockets_library.h"
#include "tools/tool_message_box.h"

#include <gtest/gtest.h>

#include <QMap>
#include <QStringList>

// Replaces every platform part of the network tools: boxes are recorded, names
// come from a table, echoes are answered by `echoStatus` and recorded.
class ToolSeams : public ::testing::Test {
protected:
  QStringList boxes;
  QMap<QString, QList<dravel::Ipv4Address>> names;
  QMap<dravel::Ipv4Address, QString> hosts;
  QStringList nameLookups;
  QStringList echoes;  // "address data timeout"
  quint32 echoStatus = dravel::kEchoSuccess;
  quint32 echoTime = 7;

  void SetUp() override {
    dravel::setToolMessageBoxHook([this](const QString& text, dravel::ToolBoxIcon icon) {
      boxes << (icon == dravel::ToolBoxIcon::Warning ? QStringLiteral("warning: ") : QStringLiteral("plain: ")) + text;
    });
    dravel::setNameService({[this](const QString& name) {
                              nameLookups << name;
                              return names.value(name);
                            },
                            [this](dravel::Ipv4Address a) { return hosts.value(a); }});
    dravel::setEchoSender([this](dravel::Ipv4Address a, const QByteArray& data, qint32 timeout) {
      echoes << QStringLiteral("%1 %2 %3").arg(dravel::dottedAddress(a), QString::fromLatin1(data)).arg(timeout);
      return dravel::EchoReply{echoStatus, echoStatus == dravel::kEchoSuccess ? echoTime : 0};
    });
    dravel::PingTime = 0;
  }

  void TearDown() override {
    dravel::setToolMessageBoxHook({});
    dravel::setNameService({});
    dravel::setEchoSender({});
    dravel::setSocketsLibrary({});
  }

  static dravel::Ipv4Address ip(quint8 a, quint8 b, quint8 c, quint8 d) { return dravel::addressFromBytes(a, b, c, d); }

  void failSocketsStart() {
    dravel::setSocketsLibrary({[] { return dravel::SocketsStartup{10091, 0, 0, 0}; }, {}});
  }
};

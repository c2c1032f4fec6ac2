// SPDX-License-Identifier: GPL-3.0-or-later
// Chat-event packets (0x0F) of any content, through reassembly, the chat-event
// parser and the statstring descriptions, to a host that hears every event.

#include "kit/fake_socket.h"

#include <quorvane/event_tap.h>
#include <quorvane/quorvane.h>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kit::FakeNet* net = nullptr;
  static Quorvane* q = nullptr;
  static quint64 raised = 0;
  if (!q) {
    quorvane::setMessageBoxHook([](const QString&, const QString&) {});
    net = new kit::FakeNet;
    q = new Quorvane(net->factory());
    new quorvane::EventTap(q, [](const QByteArray&, const QVariantList&) { ++raised; });
    q->setProduct("RATS");
    q->Connect();
    net->bnet().raiseConnected();
  }
  const QByteArray payload(reinterpret_cast<const char*>(data), static_cast<qsizetype>(qMin<size_t>(size, 32000)));
  QByteArray frame("\xFF\x0F\0\0", 4);
  frame.append(payload);
  frame[2] = static_cast<char>(frame.size() & 0xFF);
  frame[3] = static_cast<char>(frame.size() >> 8);
  net->bnet().feed(frame);
  net->bnet().takeWritten();
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Friend and clan packets (0x65 to 0x82) of any content, through reassembly,
// their readers and the cookie matching, to a host that hears every event and
// answers every invitation. The first byte picks the packet and whether the
// host asks something first (so answers find requests waiting); the rest is
// the packet's payload.

#include "kit/fake_socket.h"

#include <quorvane/event_tap.h>
#include <quorvane/quorvane.h>

#include <cstddef>
#include <cstdint>

namespace {

const quint8 kIds[] = {0x65, 0x66, 0x67, 0x68, 0x69, 0x70, 0x71, 0x72, 0x75, 0x77,
                       0x78, 0x79, 0x7A, 0x7C, 0x7D, 0x7E, 0x7F, 0x81, 0x82};

void ask(Quorvane& q, quint8 which) {
  switch (which % 8) {
    case 0: q.RequestFriendsList(); break;
    case 1: q.RequestClanMembers(); break;
    case 2: q.RequestClanMOTD(); break;
    case 3: q.InviteToClan("someone"); break;
    case 4: q.SetClanRank("someone", 2); break;
    case 5: q.RequestClanMemberInfo("SwZ", "someone"); break;
    case 6: q.FindClanCandidates("SwZ"); break;
    default: q.InviteClanFounders("Sub War", "SwZ", {"a", "b"}); break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static kit::FakeNet* net = nullptr;
  static Quorvane* q = nullptr;
  static quint64 raised = 0;
  if (!q) {
    quorvane::setMessageBoxHook([](const QString&, const QString&) {});
    net = new kit::FakeNet;
    q = new Quorvane(net->factory());
    new quorvane::EventTap(q, [](const QByteArray&, const QVariantList&) { ++raised; });
    QObject::connect(q, &Quorvane::ClanInvitation,
                     [](qint32 invitation, const QByteArray&, const QByteArray&, const QByteArray&, bool,
                        const QList<QByteArray>&) { q->AnswerClanInvitation(invitation, invitation % 2 == 0); });
    q->setProduct("RATS");
    q->Connect();
    net->bnet().raiseConnected();
  }
  if (size == 0) return 0;
  const quint8 pick = data[0];
  if (pick & 0x80) ask(*q, pick >> 5);
  const QByteArray payload(reinterpret_cast<const char*>(data + 1),
                           static_cast<qsizetype>(qMin<size_t>(size - 1, 32000)));
  QByteArray frame("\xFF\0\0\0", 4);
  frame[1] = static_cast<char>(kIds[(pick & 0x7F) % std::size(kIds)]);
  frame.append(payload);
  frame[2] = static_cast<char>(frame.size() & 0xFF);
  frame[3] = static_cast<char>(frame.size() >> 8);
  net->bnet().feed(frame);
  net->bnet().takeWritten();
  return 0;
}

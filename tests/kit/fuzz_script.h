// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A compact byte encoding of what servers, the host and the clock do to one
// component, shared by the component fuzzer (which decodes it) and the scripted
// conversations of the tests (which write their steps in it as seed inputs).
//
// Byte 0: setup (product, UseRealm, ChangePassword, LocalHashing, SendQueue);
// with kMoreSetup set, byte 1 is a second setup byte (keep-alive, the
// reconnection helper, the logon pacer, LogonTimeout, the jitter). Then records: an operation
// byte, and for operations that carry bytes a WORD length and the bytes.
// Operations are only ever added at the end, so older inputs keep their meaning.

#include <QByteArray>

namespace kit::fuzz {

enum Op : quint8 {
  ConnectedBNLS,
  ConnectedBnet,
  ConnectedRealm,
  FeedBNLS,
  FeedBnet,
  FeedRealm,
  CloseBNLS,
  CloseBnet,
  CloseRealm,
  ErrorBNLS,
  ErrorBnet,
  ErrorRealm,
  HostConnect,
  HostDisconnect,
  HostSend,
  HostRequestKey,
  HostWriteKey,
  HostSimulate,
  // The clock moves on by the milliseconds the bytes hold (little-endian, up to four).
  TimePasses,
  // What each timer does when it fires, if it is running; the send queue's
  // fires at its due time, moving the clock there first.
  SendTimerFires,
  KeepAliveTimerFires,
  LogonTimerFires,
  ReconnectTimerFires,
  // The reconnection helper's own calls (nothing without one attached).
  ReconnectorStop,
  ReconnectorDisconnect,
  // Settings and calls a host makes at any time.
  HostToggleSendQueue,
  HostSetKeepAlive,  // seconds as the bytes hold them (little-endian, up to four, signed)
  HostToggleLocalHashing,
  HostClearSendQueue,
  HostSendRemoval,  // user, a zero byte, the line
  HostSetCDKey,
  // The logon pacer (nothing without one): its timer's work, its spacing (milliseconds
  // as the bytes hold them, signed), the host's Connect through it for this bot and
  // for a second bot on the same server, and the host deleting it.
  PacerStartDue,
  PacerSetSpacing,
  HostConnectPaced,
  OtherBotConnectPaced,
  PacerCancel,
  PacerDeleted,
  OpCount
};

inline bool carriesBytes(quint8 op) {
  return op == FeedBNLS || op == FeedBnet || op == FeedRealm || op == HostSend || op == HostRequestKey ||
         op == HostWriteKey || op == HostSimulate || op == TimePasses || op == HostSetKeepAlive ||
         op == HostSendRemoval || op == HostSetCDKey || op == PacerSetSpacing;
}

inline void appendRecord(QByteArray& script, Op op, const QByteArray& bytes = {}) {
  script.append(static_cast<char>(op));
  if (!carriesBytes(op)) return;
  const auto n = static_cast<quint16>(qMin<qsizetype>(bytes.size(), 0xFFFF));
  script.append(static_cast<char>(n & 0xFF));
  script.append(static_cast<char>(n >> 8));
  script.append(bytes.left(n));
}

// The bytes of a record as a little-endian number, from its first four at most.
inline quint32 numberIn(const QByteArray& bytes) {
  quint32 value = 0;
  for (qsizetype i = qMin<qsizetype>(bytes.size(), 4); i-- > 0;) value = value << 8 | static_cast<quint8>(bytes[i]);
  return value;
}

// Products selected by the low three bits of the setup byte: the six the logon
// knows, one it does not, and none.
inline const char* const kProducts[8] = {"RATS", "PXES", "NB2W", "VD2D", "PX2D", "3RAW", "RTSJ", ""};
constexpr quint8 kUseRealm = 0x08;
constexpr quint8 kChangePassword = 0x10;
constexpr quint8 kLocalHashing = 0x20;
constexpr quint8 kSendQueue = 0x40;
constexpr quint8 kMoreSetup = 0x80;
// The second setup byte; its high four bits are the reconnection jitter's random value, in sixteenths.
constexpr quint8 kKeepAlive = 0x01;
constexpr quint8 kReconnector = 0x02;
constexpr quint8 kLogonTimeout = 0x04;
constexpr quint8 kLogonPacer = 0x08;  // given to the reconnection helper too, when there is one

// The account the fuzzer's bot logs on with, and the values local hashing
// would draw at random, fixed: those of the local hashing tests, so that their
// logons, written as seeds, get through the hashing done here.
inline const QByteArray kUsername = "alpha";
inline const QByteArray kPassword = "Secret Pass 1";
inline const QByteArray kNewPassword = "n3w-Secret";
inline const QByteArray kLODKey = "zmch-h9c4-t72m-kppc";
constexpr quint32 kClientToken = 0x2468ACE1;
inline const QByteArray kSalt = QByteArray::fromHex("3f4de10bbf41cf3fca9f8774e5baecfd641d9151f8075654b8942daa1f0bc154");
inline const QByteArray kPrivateValue =
    QByteArray::fromHex("62bf76862df193aa909c94e49fa7ba38f5ad14d7d9cd2d891b3bebf7202685a4");

// A CD-key that passes the checks made before anything is sent, as a user types it.
inline QByteArray cdKeyFor(const QByteArray& product) {
  if (product == "RATS" || product == "PXES") return "2068-44203-8415";
  if (product == "NB2W" || product == "VD2D") return "4x2e-v76j-n6kk-hnmc";
  if (product == "PX2D") return "4X2E V76J N6KK HNMC";
  if (product == "3RAW") return "htgvxr-bfbdwv-mb9bb9-ydk4jy-f6";
  return "1234567890123";
}

}  // namespace kit::fuzz

#pragma once

// A compact byte encoding of what servers and the host do to one component,
// shared by the component fuzzer (which decodes it) and the scripted
// conversations of the tests (which write their steps in it as seed inputs).
//
// Byte 0: setup (product, UseRealm, ChangePassword). Then records: an
// operation byte, and for operations that carry bytes a WORD length and the bytes.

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
  OpCount
};

inline bool carriesBytes(quint8 op) {
  return op == FeedBNLS || op == FeedBnet || op == FeedRealm || op == HostSend || op == HostRequestKey ||
         op == HostWriteKey || op == HostSimulate;
}

inline void appendRecord(QByteArray& script, Op op, const QByteArray& bytes = {}) {
  script.append(static_cast<char>(op));
  if (!carriesBytes(op)) return;
  const auto n = static_cast<quint16>(qMin<qsizetype>(bytes.size(), 0xFFFF));
  script.append(static_cast<char>(n & 0xFF));
  script.append(static_cast<char>(n >> 8));
  script.append(bytes.left(n));
}

// Products selected by the low three bits of the setup byte: the six the logon
// knows, one it does not, and none.
inline const char* const kProducts[8] = {"RATS", "PXES", "NB2W", "VD2D", "PX2D", "3RAW", "RTSJ", ""};
constexpr quint8 kUseRealm = 0x08;
constexpr quint8 kChangePassword = 0x10;

}  // namespace kit::fuzz

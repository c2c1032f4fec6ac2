// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Scripted conversations through the fake sockets: a table of steps, each
// either something a server does (connect, send bytes, close) or something the
// component must do (write exact bytes, raise an event). A mismatch names the
// step and prints both byte strings in hex.

#include "kit/event_recorder.h"
#include "kit/fake_socket.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

namespace kit {

// Bytes from hex text; blanks are ignored: hex("FF 0E 04 00").
QByteArray hex(const char* text);
// Little-endian fields for building payloads.
QByteArray dw(quint32 value);
QByteArray w(quint16 value);
QByteArray nt(const QByteArray& text);  // text and a zero byte
// Whole frames of the three formats, lengths filled in.
QByteArray bnetFrame(quint8 id, const QByteArray& payload = {});
QByteArray bnlsFrame(quint8 id, const QByteArray& payload = {});
QByteArray realmFrame(quint8 id, const QByteArray& payload = {});
// A chat event (packet 0x0F): event ID, flags, ping, three unused DWORDs, user name and text.
QByteArray chatEventFrame(quint32 eventId, quint32 flags, quint32 ping, const QByteArray& username,
                          const QByteArray& text);

enum class Sock { BNLS, Bnet, Realm };

struct Step {
  enum Kind { Connected, Feed, PeerClose, Writes, Event, Closed, Failure } kind;
  Sock sock = Sock::Bnet;
  QByteArray bytes;  // Feed/Writes: bytes; Event: the event's line; Failure: the error's text
  QString note;
  qint16 number = 0;  // Failure: the error's number
};

// Steps, read as sentences: server(Sock::Bnet).sends(bytes), expectWrite(...), ...
Step connected(Sock s, QString note = {});
Step feed(Sock s, const QByteArray& bytes, QString note = {});
Step peerClose(Sock s, QString note = {});
Step socketError(Sock s, qint16 number, const QByteArray& text, QString note = {});  // the socket reports an error
Step writes(Sock s, const QByteArray& bytes, QString note = {});  // the component wrote exactly these bytes next
Step event(const QByteArray& line, QString note = {});            // next recorded event line
Step closed(Sock s, QString note = {});                           // the component closed that socket (next in the log)

// Plays the steps. Events are matched in order against the recorder's lines,
// writes against each socket's written bytes, closes against the net's log.
// At the end nothing written or raised may be left unmatched.
::testing::AssertionResult play(FakeNet& net, EventRecorder& events, const QList<Step>& steps);

// With QUORVANE_FUZZ_SEEDS set to a folder, writes the steps there in the
// component fuzzer's encoding, as a seed input (play does so for every
// conversation). `setup` adds settings to the product and realm read from what
// the component sent; with `connectFirst` the seed begins with the host's Connect.
void writeFuzzSeed(FakeNet& net, const QList<Step>& steps, quint8 setup = 0, bool connectFirst = false);

}  // namespace kit

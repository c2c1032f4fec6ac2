// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QTimer>

class QuorvanePrivate;

namespace quorvane {

// Asking for each friend's state now and then, once the host asked for the list.
struct FriendWatch {
  QTimer timer;
  bool asked = false;  // the host asked for the list since the last Connect
};

// Connects the friend watch's timer; once, when the component is made.
void wireFriendWatch(QuorvanePrivate& d);
// Starts, restarts or stops the watch after RequestFriendsList or a new interval.
void applyFriendWatch(QuorvanePrivate& d);

// The server's friend packets (0x65 to 0x69) and clan packets (0x70 to 0x82).
// A packet cut short raises nothing but a Debugger line. Each returns whether
// the component still exists.
bool handleFriendPacket(QuorvanePrivate& d, const QByteArray& frame);
bool handleClanPacket(QuorvanePrivate& d, const QByteArray& frame);

// Tells a listening Debugger why a packet raised nothing. Returns whether the component still exists.
bool debugNote(QuorvanePrivate& d, const QByteArray& note);

}  // namespace quorvane

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace soak {

// The soak's servers, run in a child process so that their work is not the
// host's: `servers` simulated servers (BNLS and chat) on 127.0.0.1, ports by
// the system. It prints their ports in one line,
//   ports BNLS1 BNET1 BNLS2 BNET2 ...
// then reads commands from standard input, a line each:
//   restart MS        every chat server drops its connections and refuses new
//                     ones for MS milliseconds            -> dropped N
//   kill ONE_IN       one chat connection in ONE_IN dropped -> killed N NAMES...
//   flood MS K FOR    K talk events to every bot in chat every MS ms, for FOR
//                     milliseconds                        -> flooding N
//   report            what arrived since the last report:
//                       line SERVER BOT TEXT              each chat line received
//                       accept SERVER bnls|bnet AT        each connection accepted
//                                                         (steady clock, ms)
//                       reported LISTENING                chat servers listening
// It ends when its standard input closes (exit status 0) or after `timeoutS`
// seconds by itself (exit status 3).
int serveChild(int servers, int timeoutS, quint32 seed);

}  // namespace soak

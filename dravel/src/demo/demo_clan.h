// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QObject;

namespace simulation {
class SimServer;
}

namespace dravel {

// The demo bots' clan and friends on the simulated server: the first bot is
// the clan's chieftain, the second its shaman, and a few made-up members log
// on, move between channels and games and log off while the demo runs. The
// timer that moves them belongs to `owner`.
void startDemoClan(simulation::SimServer& server, const char* chieftain, const char* shaman, QObject* owner);

}  // namespace dravel

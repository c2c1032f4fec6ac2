// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/demo_clan.h"

#include "simulation/sim_server.h"

#include <QTimer>

#include <memory>

namespace dravel {

namespace {

constexpr int kMoveInterval = 4000;  // a made-up member moves this often, in ms

struct Member {
  const char* name;
  quint8 rank;
};
const Member kMembers[] = {{"Thorne", 2}, {"Wren", 1}, {"Oriel", 0}};

using Presence = simulation::FriendsAndClans::Presence;
// What each member does next, in turn: log on to chat, go to a game, log off.
const Presence kSteps[] = {
    {true, 2, "Clan Rwn", "PX3W"},
    {true, 3, "Friday ladder", "PX3W"},
    {false, 0, {}, {}},
};

}  // namespace

void startDemoClan(simulation::SimServer& server, const char* chieftain, const char* shaman, QObject* owner) {
  simulation::FriendsAndClans& clans = server.friendsAndClans();
  clans.addClan("Rwn", "Rowan's Watch", chieftain, "Welcome to the Watch: ladder nights on Friday.");
  clans.addMember("Rwn", shaman, 3);
  for (const Member& m : kMembers) clans.addMember("Rwn", m.name, m.rank);
  clans.addFriend(chieftain, shaman);
  clans.addFriend(chieftain, "Wren");
  auto* timer = new QTimer(owner);
  auto turn = std::make_shared<int>(0);
  QObject::connect(timer, &QTimer::timeout, owner, [&server, turn] {
    const int n = (*turn)++;
    const Member& m = kMembers[n % std::size(kMembers)];
    server.setPresence(m.name, kSteps[(n / std::size(kMembers)) % std::size(kSteps)]);
  });
  timer->start(kMoveInterval);
}

}  // namespace dravel

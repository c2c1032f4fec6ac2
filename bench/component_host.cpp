// SPDX-License-Identifier: GPL-3.0-or-later
// Bare components, the console host's way: each counts the chat events it raises.

#include "bot_host.h"

#include "simulation/sim_server.h"

#include <quorvane/quorvane.h>

#include <vector>

namespace bench {

namespace {

class ComponentHost : public BotHost {
public:
  void connectBots(int n, const QByteArray& bnls, const QByteArray& bnet) override {
    for (int i = 0; i < n; ++i) {
      auto q = std::make_unique<Quorvane>();
      simulation::logOnToSimServer(*q, bnls, bnet, "bot" + QByteArray::number(i), "Load");
      QObject::connect(q.get(), &Quorvane::JoinedChannel, [this] { ++m_inChannel; });
      QObject::connect(q.get(), &Quorvane::UserTalk, [this] { ++m_events; });
      QObject::connect(q.get(), &Quorvane::UserInChannel, [this] { ++m_events; });
      q->Connect();
      m_bots.push_back(std::move(q));
    }
  }
  int botsInChannel() const override { return m_inChannel; }
  quint64 chatEvents() const override { return m_events; }

private:
  std::vector<std::unique_ptr<Quorvane>> m_bots;
  int m_inChannel = 0;
  quint64 m_events = 0;
};

}  // namespace

std::unique_ptr<BotHost> makeComponentHost() { return std::make_unique<ComponentHost>(); }

}  // namespace bench

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include <memory>

namespace bench {

// N bots connected to the simulated servers: bare components, or the client window's bots.
class BotHost {
public:
  virtual ~BotHost() = default;
  virtual void connectBots(int n, const QByteArray& bnls, const QByteArray& bnet) = 0;
  virtual int botsInChannel() const = 0;
  virtual quint64 chatEvents() const = 0;
};

std::unique_ptr<BotHost> makeComponentHost();
// The client's main window with its bots, on the offscreen platform.
std::unique_ptr<BotHost> makeWindowHost();

}  // namespace bench

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace simulation {
class SimServer;
}

namespace dravel {

// The demo's kept channel: bot 1 (an operator there) keeps it with the users
// database in the demo's folder. Now and then an unwanted user comes in and is
// removed on sight, and a regular has the keeper do something.
class DemoKeeper : public QObject {
  Q_OBJECT
public:
  static constexpr int kInterval = 5000;  // ms between two happenings
  static constexpr const char* kRegular = "Aldric";

  // Writes the demo's users: the regular, the bots, the unwanted.
  static bool seed(const QString& usersDatabase);

  // Starts once `ready` says the bots are in `channel`.
  DemoKeeper(simulation::SimServer& server, QByteArray channel, std::function<bool()> ready, QObject* parent);

private:
  void happen();

  simulation::SimServer& server_;
  QByteArray channel_;
  std::function<bool()> ready_;
  int step_ = 0;
};

}  // namespace dravel

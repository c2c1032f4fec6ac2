// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client/mainfrm.h"

#include <simulation/sim_server.h>

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace dravel {

// The demo: the window with two bots logged on to simulated servers inside
// this program, in a lively channel. Its Config.ini, chat logs and users
// database live in a temporary folder that goes with it; no account, nothing
// over the network. It runs the script files given (Reload Scripts reads them
// afresh), never those of the user's scripts folder.
class DemoSession {
public:
  static constexpr const char* kChannel = "Town Square";

  explicit DemoSession(const QStringList& scripts = {});
  ~DemoSession();

  Mainfrm& window() { return *window_; }
  QString configFile() const;
  // Both bots are in the channel and see its users.
  bool ready() const;
  // Shows the user lists' tab named "channel", "friends" or "clan" as soon as
  // the viewed bot has it; false for a name no tab has.
  bool showTabWhenThere(const QString& name);

private:
  QTemporaryDir dir_;
  simulation::SimServer server_;
  std::unique_ptr<Mainfrm> window_;
};

// Once the demo is ready and has run a few seconds more, saves a picture of
// its window as PNG to `file` and ends the program: 0 when saved, 1 otherwise.
void saveScreenshotWhenLively(DemoSession& demo, const QString& file);

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
// The client's main window with N bots, each set up in a Config.ini of its own
// and connected with the window's Connect, the way a user would.

#include "bot_host.h"

#include "client/mainfrm.h"
#include "settings/bot_settings.h"
#include "settings/ini_file.h"

#include <quorvane/quorvane.h>

#include <QTemporaryDir>

namespace bench {

namespace {

class WindowHost : public BotHost {
public:
  void connectBots(int n, const QByteArray& bnls, const QByteArray& bnet) override {
    const QString file = m_dir.filePath("Config.ini");
    dravel::INIFile ini;
    ini.FileName = file;
    for (int bot = 1; bot <= n; ++bot) {
      dravel::BotSettings s;
      s.Username = "bot" + QString::number(bot);
      s.Password = "secret";
      s.Server = QString::fromLatin1(bnet);
      s.CDKey = "1234567890123";
      s.Product = "RATS";
      s.HomeChannel = "Load";
      s.DisplayTimestamp = true;
      s.BNLSServer = QString::fromLatin1(bnls);
      s.LocalHashing = false;  // the simulated BNLS hashes the stand-in key
      s.ChatLogs = false;      // a benchmark leaves nothing in the user's data folder
      dravel::SaveBotSettings(ini, bot, s);
    }
    m_window = std::make_unique<dravel::Mainfrm>(file);
    m_window->resize(900, 600);
    m_window->show();
    for (int bot = 2; bot <= n; ++bot) m_window->lblnb_Click();
    for (int bot = 1; bot <= n; ++bot) {
      Quorvane* q = m_window->conn[bot - 1];
      QObject::connect(q, &Quorvane::JoinedChannel, [this] { ++m_inChannel; });
      QObject::connect(q, &Quorvane::UserTalk, [this] { ++m_events; });
      QObject::connect(q, &Quorvane::UserInChannel, [this] { ++m_events; });
      m_window->mnucb1_Click(static_cast<qint16>(bot));
      m_window->lblc_Click();
    }
  }
  int botsInChannel() const override { return m_inChannel; }
  quint64 chatEvents() const override { return m_events; }

private:
  QTemporaryDir m_dir;
  std::unique_ptr<dravel::Mainfrm> m_window;
  int m_inChannel = 0;
  quint64 m_events = 0;
};

}  // namespace

std::unique_ptr<BotHost> makeWindowHost() { return std::make_unique<WindowHost>(); }

}  // namespace bench

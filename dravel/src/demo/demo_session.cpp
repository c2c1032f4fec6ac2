// SPDX-License-Identifier: GPL-3.0-or-later
#include "demo/demo_session.h"

#include "demo/demo_clan.h"
#include "demo/demo_keeper.h"

#include "client/social_tabs.h"

#include "settings/bot_settings.h"
#include "settings/ini_file.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QLineEdit>
#include <QTabBar>
#include <QTimer>

#include <cstdio>

namespace dravel {

namespace {

constexpr int kLifeInterval = 600;  // something happens in the channel this often, in ms
constexpr int kUsersWhenReady = 8;
constexpr int kLivelyFor = 9000;  // chat to let happen before the picture, in ms
constexpr int kScreenshotDeadline = 30000;

struct DemoBot {
  const char* name;
  const char* product;
  bool notices;
};

const DemoBot kBots[] = {{"Rowan", "RATS", true}, {"Sable", "PXES", false}};
constexpr int kKeepingBot = 1;  // an operator of the channel, keeping it

}  // namespace

DemoSession::DemoSession(const QStringList& scripts) {
  server_.startChannelLife(kLifeInterval);
  server_.setOperator(kBots[kKeepingBot - 1].name);
  const QString users = dir_.filePath(QStringLiteral("users.db"));
  const bool keeping = DemoKeeper::seed(users);
  const QString bnls = QStringLiteral("127.0.0.1:%1").arg(server_.bnlsPort());
  const QString bnet = QStringLiteral("127.0.0.1:%1").arg(server_.bnetPort());
  INIFile ini;
  ini.FileName = configFile();
  for (int n = 1; n <= 2; ++n) {
    const DemoBot& bot = kBots[n - 1];
    BotSettings s;
    s.Username = QLatin1String(bot.name);
    s.Password = QStringLiteral("demo");
    s.Server = bnet;
    s.BNLSServer = bnls;
    s.CDKey = QStringLiteral("1234567890123");
    s.Product = QLatin1String(bot.product);
    s.HomeChannel = QLatin1String(kChannel);
    s.DisplayTimestamp = true;
    s.EnterLeaveNotices = bot.notices;
    s.Keeper = keeping && n == kKeepingBot;
    SaveBotSettings(ini, n, s);
  }
  window_ = std::make_unique<Mainfrm>(configFile());
  window_->setChatLogFolder(dir_.filePath(QStringLiteral("logs")));
  window_->setUsersDatabase(users);
  window_->setScriptsFolder(dir_.filePath(QStringLiteral("scripts")));
  window_->setScriptFiles(scripts);
  startDemoClan(server_, kBots[0].name, kBots[1].name, window_.get());
  window_->resize(960, 620);  // both bots come back from the file
  window_->connectBot(1);
  window_->connectBot(2);

  // Once in, the shown bot says hello, as a newcomer would: its line comes
  // back in its view, the other bot hears it, and the one it greets answers.
  auto* greet = new QTimer(window_.get());
  QObject::connect(greet, &QTimer::timeout, greet, [this, greet] {
    if (!ready()) return;
    greet->deleteLater();
    window_->txtsend->setText(QStringLiteral("hi Brisa, first time here!"));
    window_->txtsend_Enter();
  });
  greet->start(200);
  if (keeping)
    new DemoKeeper(
        server_, kChannel, [this] { return ready(); }, window_.get());
}

DemoSession::~DemoSession() { window_.reset(); }  // the bots go before their servers

QString DemoSession::configFile() const { return dir_.filePath(QStringLiteral("Config.ini")); }

bool DemoSession::ready() const {
  for (qint16 n = 1; n <= 2; ++n) {
    const BotData& bot = window_->Bots[n];
    if (bot.channel != QLatin1String(kChannel) || bot.UserCount() < kUsersWhenReady) return false;
  }
  return true;
}

bool DemoSession::showTabWhenThere(const QString& name) {
  const QStringList names{QStringLiteral("channel"), QStringLiteral("friends"), QStringLiteral("clan")};
  const qsizetype page = names.indexOf(name.toLower());
  if (page < 0) return false;
  auto* poll = new QTimer(window_.get());
  QObject::connect(poll, &QTimer::timeout, poll, [this, poll, page] {
    SocialTabs& tabs = window_->socialTabs();
    tabs.showPage(SocialTabs::Page(page));
    if (tabs.page() == SocialTabs::Page(page)) poll->deleteLater();
  });
  poll->start(200);
  return true;
}

void saveScreenshotWhenLively(DemoSession& demo, const QString& file) {
  auto* poll = new QTimer(&demo.window());
  const QDeadlineTimer deadline(kScreenshotDeadline);
  QObject::connect(poll, &QTimer::timeout, poll, [&demo, poll, deadline, file] {
    if (!demo.ready()) {
      if (!deadline.hasExpired()) return;
      std::fprintf(stderr, "dravel: the demo's bots did not reach their channel; no picture taken\n");
      QCoreApplication::exit(1);
      return;
    }
    poll->stop();
    QTimer::singleShot(kLivelyFor, &demo.window(), [&demo, file] {
      const bool saved = demo.window().grab().toImage().save(file, "PNG");
      if (!saved) std::fprintf(stderr, "dravel: could not write %s\n", qPrintable(QDir::toNativeSeparators(file)));
      QCoreApplication::exit(saved ? 0 : 1);
    });
  });
  poll->start(200);
}

}  // namespace dravel

#include "client/bot_keepers.h"

#include "client/chat_line.h"
#include "client/colours.h"
#include "client/mainfrm.h"
#include "settings/bot_settings.h"
#include "settings/text_decoding.h"

#include <keeper/keeper.h>
#include <keeper/sqlite_users_store.h>

#include <quorvane/quorvane.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTimer>

namespace dravel {

namespace {

keeper::KeeperConfig configOf(const BotSettings& s) {
  keeper::KeeperConfig config;
  config.Trigger = s.Trigger.toUtf8();
  config.Greet = s.Greet.toUtf8();
  return config;
}

Colour colourOf(keeper::Notice::Kind kind) {
  switch (kind) {
    case keeper::Notice::Kind::Done: return colours::Peach;
    case keeper::Notice::Kind::Refused: return colours::Rose;
    case keeper::Notice::Kind::Answer: return colours::SteelBlue;
    case keeper::Notice::Kind::Problem: return colours::Red;
  }
  return colours::White;
}

}  // namespace

// One bot's keeper: its connection to the database, the keeper, and the
// component's events fed to it. Going away, it takes its connections along.
class BotKeepers::Link : public QObject {
public:
  Link(BotKeepers& owner, qint16 bot, Quorvane& c, std::unique_ptr<keeper::SqliteUsersStore> store,
       const keeper::KeeperConfig& config)
      : QObject(&owner),
        store_(std::move(store)),
        keeper_(*store_, config, [] { return QDateTime::currentMSecsSinceEpoch(); }) {
    const auto feed = [&owner, bot](keeper::Output out) { owner.carryOut(bot, out); };
    keeper::Keeper& k = keeper_;
    connect(&c, &Quorvane::LoggedOnAs, this,
            [&k, feed](const QByteArray& Username, const QByteArray&, const QByteArray&) { feed(k.LoggedOnAs(Username)); });
    connect(&c, &Quorvane::JoinedChannel, this,
            [&k, feed](const QByteArray& ChannelName, qint32, bool) { feed(k.JoinedChannel(ChannelName)); });
    connect(&c, &Quorvane::UserInChannel, this,
            [&k, feed](const QByteArray& Username, qint32 flags, const QByteArray&, qint32, const QByteArray&, bool) {
              feed(k.UserInChannel(Username, flags));
            });
    connect(&c, &Quorvane::UserJoins, this,
            [&k, feed](const QByteArray& Username, qint32 flags, const QByteArray&, qint32, const QByteArray&, bool) {
              feed(k.UserJoins(Username, flags));
            });
    connect(&c, &Quorvane::UserLeaves, this,
            [&k, feed](const QByteArray& Username, qint32, bool) { feed(k.UserLeaves(Username)); });
    connect(&c, &Quorvane::UserTalk, this,
            [&k, feed](const QByteArray& Username, qint32, const QByteArray& Message, qint32, bool) {
              feed(k.UserTalk(Username, Message));
            });
    connect(&c, &Quorvane::WhisperFromUser, this,
            [&k, feed](const QByteArray& Username, qint32, const QByteArray& Message, bool) {
              feed(k.WhisperFromUser(Username, Message));
            });
    connect(&c, &Quorvane::UserEmote, this,
            [&k, feed](const QByteArray& Username, qint32, const QByteArray& Message, bool) {
              feed(k.UserEmote(Username, Message));
            });
    connect(&c, &Quorvane::FlagsUpdate, this,
            [&k, feed](const QByteArray& Username, qint32 flags, const QByteArray&, qint32, bool) {
              feed(k.FlagsUpdate(Username, flags));
            });
    connect(&c, &Quorvane::ServerInfo, this,
            [&k, feed](const QByteArray& Message, bool) { feed(k.ServerInfo(Message)); });
    connect(&c, &Quorvane::ServerError, this,
            [&k, feed](const QByteArray& Message, bool) { feed(k.ServerError(Message)); });
    connect(&c, &Quorvane::BnetDisconnected, this, [&k, feed] { feed(k.Disconnected()); });
    connect(&c, &Quorvane::BnetError, this, [&k, feed](qint16, const QByteArray&) { feed(k.Disconnected()); });
  }

  keeper::Keeper& keeper() { return keeper_; }

private:
  std::unique_ptr<keeper::SqliteUsersStore> store_;
  keeper::Keeper keeper_;
};

BotKeepers::BotKeepers(Mainfrm& window) : w(window), database_(defaultDatabase()), refresh_(new QTimer(this)) {
  connect(refresh_, &QTimer::timeout, this, &BotKeepers::refresh);
}

BotKeepers::~BotKeepers() {
  qDeleteAll(links_);  // before the components they listen to
}

QString BotKeepers::defaultDatabase() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("users.db"));
}

keeper::Keeper* BotKeepers::keeperOf(qint16 bot) const {
  Link* link = links_.value(bot);
  return link ? &link->keeper() : nullptr;
}

void BotKeepers::configure(qint16 bot) {
  if (bot < 1 || bot >= w.Settings.size()) return;
  if (!w.Settings[bot].Keeper) {
    stop(bot);
    return;
  }
  if (keeper::Keeper* k = keeperOf(bot)) {
    k->SetConfig(configOf(w.Settings[bot]));
    return;
  }
  start(bot);
}

void BotKeepers::settingsSaved(qint16 bot) {
  if (keeper::Keeper* k = keeperOf(bot)) k->SetConfig(configOf(w.Settings[bot]));
}

void BotKeepers::start(qint16 bot) {
  QString error;
  QDir().mkpath(QFileInfo(database_).absolutePath());
  auto store = keeper::SqliteUsersStore::Open(database_, keeper::SqliteUsersStore::OpenMode::CreateIfMissing, &error);
  if (!store) {
    report(bot, error);
    return;
  }
  auto* link = new Link(*this, bot, *w.conn[bot - 1], std::move(store), configOf(w.Settings[bot]));
  if (!link->keeper().Load(&error)) {
    delete link;
    report(bot, error);
    return;
  }
  links_.insert(bot, link);
  if (!refresh_->isActive()) refresh_->start(kRefreshInterval);
}

void BotKeepers::stop(qint16 bot) {
  delete links_.take(bot);
  if (links_.isEmpty()) refresh_->stop();
}

void BotKeepers::report(qint16 bot, const QString& problem) {
  w.recordLine(bot, wholeLine(colours::Red, QStringLiteral("Keeper off: %1. This bot runs without its keeper until "
                                                           "its next Connect.")
                                                .arg(problem)));
}

bool BotKeepers::ownerLine(qint16 bot, const QString& line) {
  keeper::Keeper* k = keeperOf(bot);
  if (!k) return false;
  const keeper::Output out = k->OwnerLine(line.toUtf8());
  carryOut(bot, out);
  return out.Command;
}

bool BotKeepers::ownerCommand(qint16 bot, const QString& command) {
  keeper::Keeper* k = keeperOf(bot);
  return k && ownerLine(bot, decodeText(k->Config().Trigger) + command);
}

void BotKeepers::refresh() {
  for (auto it = links_.cbegin(); it != links_.cend(); ++it) carryOut(it.key(), it.value()->keeper().Refresh());
}

QString BotKeepers::noticeText(const keeper::Notice& n) {
  QString who;
  switch (n.from) {
    case keeper::Notice::From::OnSight: who = QStringLiteral("on sight"); break;
    case keeper::Notice::From::Owner: who = QStringLiteral("you"); break;
    case keeper::Notice::From::User: who = decodeText(n.Asker); break;
  }
  if (n.kind == keeper::Notice::Kind::Answer) return QStringLiteral("Keeper: ") + decodeText(n.What);
  QString text = QStringLiteral("Keeper (%1): %2").arg(who, decodeText(n.What));
  if (!n.For.isEmpty()) text += QStringLiteral(" - ") + decodeText(n.For);
  return text;
}

void BotKeepers::carryOut(qint16 bot, const keeper::Output& out) {
  if (out.Empty() || bot < 1 || bot > w.conn.size()) return;
  Quorvane& c = *w.conn[bot - 1];
  for (const keeper::Action& action : out.Actions) c.Send(action.Line);
  // One line per action: where the keeper both answered the owner and noted
  // what it did or declined, the note says it all.
  bool noted = false;
  for (const keeper::Notice& notice : out.Notices) noted = noted || notice.kind != keeper::Notice::Kind::Answer;
  for (const keeper::Notice& notice : out.Notices) {
    if (noted && notice.kind == keeper::Notice::Kind::Answer) continue;
    w.recordLine(bot, wholeLine(colourOf(notice.kind), noticeText(notice)));
  }
  if (out.ConfigChanged) {
    // A trigger or greeting changed by command is kept, as Options would keep it.
    if (keeper::Keeper* k = keeperOf(bot)) {
      w.Settings[bot].Trigger = decodeText(k->Config().Trigger);
      w.Settings[bot].Greet = decodeText(k->Config().Greet);
      QString error;
      if (!SaveBotSettings(w.Ini, bot, w.Settings[bot], &error))
        w.recordLine(bot, wholeLine(colours::Red, QStringLiteral("Keeper: not saved to Config.ini: ") + error));
    }
  }
}

}  // namespace dravel

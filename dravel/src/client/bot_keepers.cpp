// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/bot_keepers.h"

#include "client/chat_line.h"
#include "client/colours.h"
#include "client/mainfrm.h"
#include "settings/bot_settings.h"
#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <keeper/keeper.h>
#include <keeper/keeper_adapter.h>
#include <keeper/threaded_store_access.h>
#include <keeper/users_store_address.h>

#include <quorvane/quorvane.h>

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringList>

#include <utility>

namespace dravel {

namespace {

keeper::KeeperConfig configOf(const BotSettings& s) {
  keeper::KeeperConfig config;
  config.Trigger = s.Trigger.toUtf8();
  config.Greet = s.Greet.toUtf8();
  // Options takes only a mapping it can read; one spoilt by hand gives no ranks.
  config.ClanRanks = keeper::ParseClanRanks(s.ClanRanks.toUtf8(), nullptr).value_or(keeper::ClanRankMap{});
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

// One bot's keeper: its share of the database's thread, the keeper, and the
// adapter that feeds it the component's events and sends its lines (removals
// ahead of waiting chat). The adapter is attached at once, so that a logon
// that ends before the database is read is seen; the keeper is ready (in use
// by the window) once it is read.
class BotKeepers::Link {
public:
  Link(std::shared_ptr<keeper::ThreadedStoreAccess> access, const keeper::KeeperConfig& config)
      : access_(std::move(access)),
        share_(access_->Share()),
        keeper_(*share_, config, [] { return QDateTime::currentMSecsSinceEpoch(); }) {}

  keeper::Keeper& keeper() { return keeper_; }
  keeper::KeeperAdapter* adapter() const { return adapter_.get(); }
  void attach(Quorvane& c) { adapter_ = std::make_unique<keeper::KeeperAdapter>(keeper_, c); }
  bool ready() const { return ready_; }
  void setReady() { ready_ = true; }
  // Owner commands typed before the database was read: they run once it is.
  QStringList& held() { return held_; }
  // Where the keeper is to read and write the database: its share of the
  // thread all bots share.
  keeper::StoreAccess& access() const { return *share_; }

private:
  std::shared_ptr<keeper::ThreadedStoreAccess> access_;  // outlives the share
  std::unique_ptr<keeper::StoreAccess> share_;           // outlives the keeper
  keeper::Keeper keeper_;
  std::unique_ptr<keeper::KeeperAdapter> adapter_;  // goes first: it uses the keeper
  bool ready_ = false;
  QStringList held_;
};

BotKeepers::BotKeepers(Mainfrm& window) : w(window), database_(defaultDatabase()) {}

BotKeepers::~BotKeepers() {
  qDeleteAll(links_);  // before the components they listen to
}

QString BotKeepers::defaultDatabase() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("users.db"));
}

keeper::Keeper* BotKeepers::keeperOf(qint16 bot) const {
  Link* link = links_.value(bot);
  return link && link->ready() ? &link->keeper() : nullptr;
}

void BotKeepers::configure(qint16 bot) {
  if (bot < 1 || bot >= w.Settings.size()) return;
  if (!w.Settings[bot].Keeper) {
    stop(bot);
    return;
  }
  // Running, or still reading the database.
  if (Link* link = links_.value(bot)) {
    link->keeper().SetConfig(configOf(w.Settings[bot]));
    return;
  }
  start(bot);
}

void BotKeepers::settingsSaved(qint16 bot) {
  if (bot < 1 || bot >= w.Settings.size()) return;
  // Turned off, the keeper stops at once; turned on, it starts at the next
  // Connect, where it sees the channel's users from the start.
  if (!w.Settings[bot].Keeper) {
    stop(bot);
  } else if (Link* link = links_.value(bot)) {
    link->keeper().SetConfig(configOf(w.Settings[bot]));
  }
}

void BotKeepers::start(qint16 bot) {
  if (!keeper::IsPostgresAddress(database_)) QDir().mkpath(QFileInfo(database_).absolutePath());
  auto* link = new Link(sharedAccess(), configOf(w.Settings[bot]));
  links_.insert(bot, link);
  attach(bot, *link);
  // Read on the database's thread; until then the bot runs without its keeper.
  // A link stopped meanwhile takes its share along, and this is never called.
  link->keeper().Load([this, bot, link](bool ok, const QString& error) {
    if (!ok) {
      report(bot, error);
      if (!link->held().isEmpty())
        w.recordLine(
            bot, wholeLine(colours::Red,
                           tr("Keeper: %1 commands typed meanwhile were not carried out.").arg(link->held().size())));
      // Not from within the link's own answer: it goes once that is over.
      links_.remove(bot);
      QMetaObject::invokeMethod(
          this, [doomed = std::shared_ptr<Link>(link)] {}, Qt::QueuedConnection);
      return;
    }
    link->setReady();
    emit keeperChanged(bot, &link->keeper());
    const QStringList held = std::exchange(link->held(), {});
    for (const QString& line : held) ownerLine(bot, line);
  });
}

void BotKeepers::attach(qint16 bot, Link& link) {
  link.attach(*w.conn[bot - 1]);
  keeper::KeeperAdapter& adapter = *link.adapter();
  connect(&adapter, &keeper::KeeperAdapter::KeeperNotice, this, [this, bot](const keeper::Notice& notice) {
    if (collecting_) {
      collected_.push_back(notice);
    } else {
      show(bot, notice);
    }
  });
  connect(&adapter, &keeper::KeeperAdapter::ConfigChanged, this,
          [this, bot](const keeper::KeeperConfig& config) { keepConfig(bot, config); });
}

std::shared_ptr<keeper::ThreadedStoreAccess> BotKeepers::sharedAccess() {
  if (!access_ || accessFile_ != database_) {
    // Opened on its thread; a file that cannot be opened fails each job, the
    // keeper's first read among them, with the line the opening gave.
    access_ =
        std::make_shared<keeper::ThreadedStoreAccess>(database_, keeper::SqliteUsersStore::OpenMode::CreateIfMissing);
    accessFile_ = database_;
    // Every keeper looks again when the file changed, whoever changed it.
    access_->WatchChanges([this] { refresh(); });
  }
  return access_;
}

keeper::StoreAccess& BotKeepers::access() { return *sharedAccess(); }

void BotKeepers::stop(qint16 bot) {
  Link* link = links_.value(bot);
  if (!link) return;
  if (link->ready()) emit keeperChanged(bot, nullptr);
  delete links_.take(bot);
}

void BotKeepers::report(qint16 bot, const QString& problem) {
  w.recordLine(bot, wholeLine(colours::Red, tr("Keeper off: %1. This bot runs without its keeper until "
                                               "its next Connect.")
                                                .arg(problem)));
}

bool BotKeepers::ownerLine(qint16 bot, const QString& line) {
  Link* link = links_.value(bot);
  if (!link) return false;
  if (!link->ready()) {
    // Still reading the database: a command waits for it, and is not said.
    const QString trigger = decodeText(link->keeper().Config().Trigger);
    if (!line.startsWith(trigger) || line.size() == trigger.size() || line.at(trigger.size()) == QLatin1Char(' '))
      return false;
    if (link->held().isEmpty())
      w.recordLine(bot,
                   wholeLine(colours::Rose, tr("Keeper: still reading the users database; commands wait for it.")));
    link->held().push_back(line);
    return true;
  }
  // The notices of one owner's line are shown together, one line per action:
  // where the keeper both answered the owner and noted what it did or
  // declined, the note says it all.
  collecting_ = true;
  collected_.clear();
  const bool command = link->adapter()->OwnerLine(line.toUtf8());
  collecting_ = false;
  const std::vector<keeper::Notice> notices = std::move(collected_);
  collected_.clear();
  bool noted = false;
  for (const keeper::Notice& notice : notices) noted = noted || notice.kind != keeper::Notice::Kind::Answer;
  for (const keeper::Notice& notice : notices)
    if (!noted || notice.kind != keeper::Notice::Kind::Answer) show(bot, notice);
  return command;
}

bool BotKeepers::ownerCommand(qint16 bot, const QString& command) {
  keeper::Keeper* k = keeperOf(bot);
  return k && ownerLine(bot, decodeText(k->Config().Trigger) + command);
}

void BotKeepers::refresh() {
  for (Link* link : std::as_const(links_))
    if (link->adapter()) link->adapter()->Refresh();
}

QString BotKeepers::noticeText(const keeper::Notice& n) {
  QString who;
  switch (n.from) {
    case keeper::Notice::From::OnSight: who = tr("on sight"); break;
    case keeper::Notice::From::Owner: who = tr("you"); break;
    case keeper::Notice::From::User: who = shownText(decodeText(n.Asker)); break;
  }
  if (n.kind == keeper::Notice::Kind::Answer) return tr("Keeper: %1").arg(shownText(decodeText(n.What)));
  QString text = tr("Keeper (%1): %2").arg(who, shownText(decodeText(n.What)));
  if (!n.For.isEmpty()) text = tr("%1 - %2").arg(text, shownText(decodeText(n.For)));
  return text;
}

void BotKeepers::show(qint16 bot, const keeper::Notice& notice) {
  w.recordLine(bot, wholeLine(colourOf(notice.kind), noticeText(notice)));
}

void BotKeepers::keepConfig(qint16 bot, const keeper::KeeperConfig& config) {
  // A trigger or greeting changed by command is kept, as Options would keep it.
  w.Settings[bot].Trigger = decodeText(config.Trigger);
  w.Settings[bot].Greet = decodeText(config.Greet);
  QString error;
  if (!SaveBotSettings(w.Ini, bot, w.Settings[bot], &error))
    w.recordLine(bot, wholeLine(colours::Red, tr("Keeper: not saved to Config.ini: %1").arg(error)));
}

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/bot_scripts.h"

#include "client/bot_keepers.h"
#include "client/chat_line.h"
#include "client/colours.h"
#include "client/mainfrm.h"
#include "tools/display_text.h"

#include <keeper/users_store_address.h>
#include <scripting/bot_watch.h>
#include <scripting/script_host.h>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <utility>

namespace dravel {

BotScripts::BotScripts(Mainfrm& window) : QObject(nullptr), w(window), folder_(defaultFolder()) {}

BotScripts::~BotScripts() = default;

QString BotScripts::defaultFolder() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)).filePath(QStringLiteral("scripts"));
}

QStringList BotScripts::scriptFiles() const {
  if (!files_.isEmpty()) return files_;
  QStringList files;
  // Hidden files (an editor's lock files) are left out; one that cannot be
  // read is the host's to report.
  const QFileInfoList found = QDir(folder_).entryInfoList({QStringLiteral("*.js")}, QDir::Files, QDir::Name);
  for (const QFileInfo& file : found) files.append(file.absoluteFilePath());
  return files;
}

namespace {

// "2 loaded", or "2 of 3 loaded" when some did not.
QString loadedText(int loaded, qsizetype files) {
  return loaded == files ? BotScripts::tr("%1 loaded").arg(loaded)
                         : BotScripts::tr("%1 of %2 loaded").arg(loaded).arg(files);
}

}  // namespace

void BotScripts::start() {
  const QStringList files = scriptFiles();
  if (files.isEmpty()) return;  // nothing made, nothing said
  loadAndSay(tr("Scripts: %1."), files);
}

void BotScripts::reload() { loadAndSay(tr("Scripts reloaded: %1."), scriptFiles()); }

void BotScripts::loadAndSay(const QString& what, const QStringList& files) {
  // No files and nothing running: there is nothing to make or to stop.
  if (files.isEmpty() && !host_) return sayLoaded(what, 0, 0);
  if (!host_) createHost();
  // The line comes once the runner has loaded them; a newer load's replaces it.
  loading_ = what;
  host_->load(files);
}

void BotScripts::loaded(int count, int files) {
  if (loading_.isEmpty()) return;
  sayLoaded(std::exchange(loading_, QString()), count, files);
}

void BotScripts::sayLoaded(const QString& what, int loaded, int files) {
  // None: where to put them.
  const QString text = files == 0 && files_.isEmpty()
                           ? tr("none yet; put *.js files in %1 and click Reload Scripts").arg(shownFolder())
                       : files == 0       ? tr("none")
                       : files_.isEmpty() ? tr("%1 from %2").arg(loadedText(loaded, files), shownFolder())
                                          : loadedText(loaded, files);
  w.recordLine(w.CurrentBot, wholeLine(colours::White, what.arg(text)));
}

QString BotScripts::shownFolder() const { return shownText(QDir::toNativeSeparators(folder_)); }

void BotScripts::createHost() {
  // Scripts keep their values in the users database every bot shares; where it
  // cannot be opened (the runner says so, once) they keep them for this run only.
  const QString database = w.usersDatabase();
  if (!keeper::IsPostgresAddress(database)) QDir().mkpath(QFileInfo(database).absolutePath());
  scripting::ScriptHost::Options options;
  options.storageFile = database;
  host_ = std::make_unique<scripting::ScriptHost>(options);
  connect(host_.get(), &scripting::ScriptHost::message, this, &BotScripts::show);
  connect(host_.get(), &scripting::ScriptHost::loaded, this, &BotScripts::loaded);
  for (qint16 bot = 1; bot <= w.BotCount; ++bot) {
    const auto watched = watches_.find(bot);
    host_->addBot(bot, *w.conn[bot - 1], watched != watches_.end() ? watched->second->state() : scripting::BotState{});
    if (keeper::Keeper* keeper = w.keepers().keeperOf(bot)) host_->setKeeper(bot, keeper);
  }
  watches_.clear();  // the host keeps each bot's state from now on
}

void BotScripts::botAdded(qint16 bot) {
  if (host_) {
    host_->addBot(bot, *w.conn[bot - 1]);
  } else {
    watches_[bot] = std::make_unique<scripting::BotWatch>(*w.conn[bot - 1]);
  }
}

void BotScripts::keeperChanged(qint16 bot, keeper::Keeper* keeper) {
  if (host_) host_->setKeeper(bot, keeper);
}

void BotScripts::show(const scripting::ScriptMessage& message) {
  const bool problem = message.kind == scripting::ScriptMessage::Kind::Problem;
  const qint16 bot = message.bot >= 1 && message.bot <= w.BotCount ? qint16(message.bot) : w.CurrentBot;
  if (bot < 1) return;
  // What a script prints or throws may hold any text a server sent.
  if (problem) {
    // A script stopped (a runaway) is stopped for every bot: the one on screen says so too.
    const bool stopped = message.text.contains(QLatin1String(": stopped"));
    w.showScriptProblem(bot, wholeLine(colours::Red, shownText(message.text)), stopped);
    return;
  }
  w.recordLine(bot, {{colours::Lavender, shownText(message.script) + QStringLiteral(": ")},
                     {colours::White, shownText(message.text) + QLatin1String(kLineEnd)}});
}

}  // namespace dravel

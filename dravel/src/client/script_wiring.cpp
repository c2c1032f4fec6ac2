// SPDX-License-Identifier: GPL-3.0-or-later
// The user's scripts in the main window: the Reload Scripts caption, and the
// keepers handed to the script host as they start and stop. The host itself
// is BotScripts'.

#include "client/bot_keepers.h"
#include "client/bot_scripts.h"
#include "client/colours.h"
#include "client/label_button.h"
#include "client/mainfrm.h"

namespace dravel {

void Mainfrm::createScriptControls() {
  lblscripts = new LabelButton(tr("&Reload Scripts"), QStringLiteral("lblscripts"),
                               tr("Loads the scripts folder afresh; no bot is disconnected"), this);
  lblscripts->setToolTip(tr("Loads the scripts folder afresh; no bot is disconnected."));
  connect(lblscripts, &LabelButton::clicked, this, &Mainfrm::lblscripts_Click);
  placeButtons();
  connect(keepers_.get(), &BotKeepers::keeperChanged, scripts_.get(), &BotScripts::keeperChanged);
}

void Mainfrm::setScriptsFolder(const QString& folder) { scripts_->setFolder(folder); }

QString Mainfrm::scriptsFolder() const { return scripts_->folder(); }

void Mainfrm::setScriptFiles(const QStringList& files) { scripts_->setFiles(files); }

void Mainfrm::lblscripts_Click() { scripts_->reload(); }

// A script's problem is the bot's line. A script stopped (a runaway) is
// stopped for every bot and held them all up: that line is shown on screen
// whichever bot is viewed.
void Mainfrm::showScriptProblem(qint16 bot, const ChatLine& line, bool everyBot) {
  recordLine(bot, line);
  if (!everyBot || isViewed(bot)) return;
  ChatLine shown = line;
  shown.prepend({colours::Red, tr("Bot %1: ").arg(bot)});
  AddTimestamp();
  AddChat(shown);
}

}  // namespace dravel

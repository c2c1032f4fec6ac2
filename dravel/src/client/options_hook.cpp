// SPDX-License-Identifier: GPL-3.0-or-later
// The options dialog's place in the main window: one at a time, for the bot
// viewed when Options was clicked. Clicked again while it is open for another
// bot, it is closed (as by Cancel) and opened afresh for the viewed one.

#include "client/mainfrm.h"

#include "client/bot_keepers.h"
#include "client/colours.h"
#include "config/optionsfrm.h"
#include "tools/display_text.h"

namespace dravel {

void Mainfrm::openOptionsDialog(qint16 BotID) {
  if (optionsForm && optionsForm->BotID == BotID) {
    optionsForm->raise();
    optionsForm->activateWindow();
    return;
  }
  if (optionsForm) {
    optionsForm->setAttribute(Qt::WA_DeleteOnClose, false);
    delete optionsForm;  // at once, so that one dialog exists at a time
  }
  optionsForm = new optionsfrm(Ini, BotID, this);
  optionsForm->setAttribute(Qt::WA_DeleteOnClose);
  Settings[BotID] = optionsForm->settings();
  optionsForm->showUsersDatabase(usersDatabase(), BotKeepers::defaultDatabase());
  connect(optionsForm, &optionsfrm::usersDatabaseSaved, this, &Mainfrm::usersDatabaseTyped);
  connect(optionsForm, &optionsfrm::settingsSaved, this, [this](qint16 bot, const BotSettings& saved) {
    if (bot < 1 || bot >= Settings.size()) return;
    const BotSettings before = Settings[bot];
    Settings[bot] = saved;
    keyringSettingsSaved(bot, before, saved);
    chatLogSettingsSaved(bot);
    keepers_->settingsSaved(bot);
    homeChannelSaved(bot, before, saved);
    showSetUpHint();
    updateWindowTitle();
  });
  optionsForm->show();
}

// A connected bot stays where it is: the new home channel is joined at the
// next Connect, and the user is told so and how to go there now.
void Mainfrm::homeChannelSaved(qint16 bot, const BotSettings& before, const BotSettings& saved) {
  const QString channel = saved.HomeChannel.trimmed();
  if (!Bots[bot].connected || channel == before.HomeChannel.trimmed()) return;
  const QString text = channel.isEmpty() ? tr("Bot %1 has no home channel from its next Connect on.").arg(bot)
                                         : tr("Bot %1's home channel is now %2: it is joined at the next Connect. "
                                              "Type /join %2 to go there now.")
                                               .arg(bot)
                                               .arg(shownText(channel));
  recordLine(bot, wholeLine(colours::Ochre, text));
}

optionsfrm* Mainfrm::optionsDialog() const { return optionsForm; }

void Mainfrm::closeOptionsDialog() {
  if (optionsForm) optionsForm->close();
}

}  // namespace dravel

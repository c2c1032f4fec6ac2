// The options dialog's place in the main window: one at a time, for the bot
// viewed when Options was clicked. Clicked again while it is open for another
// bot, it is closed (as by Cancel) and opened afresh for the viewed one.

#include "client/mainfrm.h"

#include "client/bot_keepers.h"
#include "config/optionsfrm.h"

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
    showSetUpHint();
    updateWindowTitle();
  });
  optionsForm->show();
}

optionsfrm* Mainfrm::optionsDialog() const { return optionsForm; }

void Mainfrm::closeOptionsDialog() {
  if (optionsForm) optionsForm->close();
}

}  // namespace dravel

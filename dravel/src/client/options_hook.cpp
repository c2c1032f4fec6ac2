// The options dialog's place in the main window: one at a time, for the bot
// viewed when Options was clicked.

#include "client/mainfrm.h"

#include "config/optionsfrm.h"

namespace dravel {

void Mainfrm::openOptionsDialog(qint16 BotID) {
  if (optionsForm) {
    optionsForm->raise();
    optionsForm->activateWindow();
    return;
  }
  optionsForm = new optionsfrm(Ini, BotID, this);
  optionsForm->setAttribute(Qt::WA_DeleteOnClose);
  Settings[BotID] = optionsForm->settings();
  connect(optionsForm, &optionsfrm::settingsSaved, this, [this](qint16 bot, const BotSettings& saved) {
    if (bot >= 1 && bot < Settings.size()) Settings[bot] = saved;
  });
  optionsForm->show();
}

optionsfrm* Mainfrm::optionsDialog() const { return optionsForm; }

void Mainfrm::closeOptionsDialog() {
  if (optionsForm) optionsForm->close();
}

}  // namespace dravel

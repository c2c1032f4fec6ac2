// The user's scripts in the main window: the Reload Scripts caption, and the
// keepers handed to the script host as they start and stop. The host itself
// is BotScripts'.

#include "client/bot_keepers.h"
#include "client/bot_scripts.h"
#include "client/label_button.h"
#include "client/mainfrm.h"

namespace dravel {

void Mainfrm::createScriptControls() {
  lblscripts = new LabelButton(QStringLiteral("&Reload Scripts"), QStringLiteral("lblscripts"),
                               QStringLiteral("Loads the scripts folder afresh; no bot is disconnected"), this);
  lblscripts->setToolTip(QStringLiteral("Loads the scripts folder afresh; no bot is disconnected."));
  connect(lblscripts, &LabelButton::clicked, this, &Mainfrm::lblscripts_Click);
  placeButtons();
  connect(keepers_.get(), &BotKeepers::keeperChanged, scripts_.get(), &BotScripts::keeperChanged);
}

void Mainfrm::setScriptsFolder(const QString& folder) { scripts_->setFolder(folder); }

QString Mainfrm::scriptsFolder() const { return scripts_->folder(); }

void Mainfrm::setScriptFiles(const QStringList& files) { scripts_->setFiles(files); }

void Mainfrm::lblscripts_Click() { scripts_->reload(); }

}  // namespace dravel

// The options dialog's place in the main window. Until the client has the
// dialog, Options and closing the window have nothing to open or close.

#include "client/mainfrm.h"

namespace dravel {

void Mainfrm::openOptionsDialog(qint16 BotID) { Q_UNUSED(BotID); }

void Mainfrm::closeOptionsDialog() {}

}  // namespace dravel

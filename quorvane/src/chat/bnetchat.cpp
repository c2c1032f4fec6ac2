#include "chat/bnetchat.h"

namespace quorvane {

// Chat-event decoding arrives with the chat-event work; until then packets are dropped here.
void bnetchat::DispatchMessage(const QByteArray& databuf) { Q_UNUSED(databuf); }

}  // namespace quorvane

#include "chat/end_logon.h"

#include "chat/session.h"

namespace quorvane {

void endLogon(Session& s) {
  s.wsBNLS->close();
  s.wsBnet->close();
}

}  // namespace quorvane

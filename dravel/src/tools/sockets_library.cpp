// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/sockets_library.h"

#include "tools/tool_message_box.h"

#include <QCoreApplication>

namespace dravel {

namespace {

SocketsLibrary& library() {
  static SocketsLibrary l;
  return l;
}

}  // namespace

void setSocketsLibrary(SocketsLibrary l) { library() = std::move(l); }

bool SocketsInitialize() {
  const SocketsStartup s = library().start ? library().start() : SocketsStartup{};
  if (s.error != 0) {
    showToolMessageBox(
        QCoreApplication::translate("SocketsLibrary",
                                    "Windows Sockets for 32 bit Windows environments is not successfully responding."),
        ToolBoxIcon::None);
    return false;
  }
  if (s.major < 1 || (s.major == 1 && s.minor < 1)) {
    showToolMessageBox(
        QCoreApplication::translate("SocketsLibrary",
                                    "Windows Sockets Version %1.%2 is not supported by Windows Sockets for 32 bit "
                                    "Windows environments.")
            .arg(s.major)
            .arg(s.minor),
        ToolBoxIcon::Warning);
    return false;
  }
  if (s.maxSockets < 1) {
    showToolMessageBox(
        QCoreApplication::translate("SocketsLibrary", "This application requires a minimum of 1 supported sockets."),
        ToolBoxIcon::Warning);
    return false;
  }
  return true;
}

void SocketsCleanup() {
  const int code = library().stop ? library().stop() : 0;
  if (code != 0) {
    showToolMessageBox(
        QCoreApplication::translate("SocketsLibrary", "Windows Sockets error %1 occurred in Cleanup.").arg(code),
        ToolBoxIcon::Warning);
  }
}

}  // namespace dravel

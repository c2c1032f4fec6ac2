// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "tool_seams.h"

namespace {

class SocketsLibrary : public ToolSeams {};

TEST_F(SocketsLibrary, EachStartFailureShowsItsBox) {
  struct Case {
    dravel::SocketsStartup startup;
    QString box;
  };
  const Case cases[] = {
      {{10091, 1, 1, 1},
       QStringLiteral("plain: Windows Sockets for 32 bit Windows environments is not successfully responding.")},
      {{0, 1, 0, 1},
       QStringLiteral("warning: Windows Sockets Version 1.0 is not supported by Windows Sockets for 32 bit Windows "
                      "environments.")},
      {{0, 0, 9, 1},
       QStringLiteral("warning: Windows Sockets Version 0.9 is not supported by Windows Sockets for 32 bit Windows "
                      "environments.")},
      {{0, 2, 2, 0}, QStringLiteral("warning: This application requires a minimum of 1 supported sockets.")},
  };
  for (const Case& c : cases) {
    boxes.clear();
    dravel::setSocketsLibrary({[&] { return c.startup; }, {}});
    EXPECT_FALSE(dravel::SocketsInitialize());
    EXPECT_EQ(boxes, QStringList(c.box));
  }
  boxes.clear();
  dravel::setSocketsLibrary({[] { return dravel::SocketsStartup{0, 2, 0, 1}; }, {}});
  EXPECT_TRUE(dravel::SocketsInitialize());
  EXPECT_EQ(boxes, QStringList());
}

TEST_F(SocketsLibrary, FailedCleanupShowsItsCode) {
  dravel::SocketsCleanup();
  EXPECT_EQ(boxes, QStringList());
  dravel::setSocketsLibrary({{}, [] { return -1; }});
  dravel::SocketsCleanup();
  EXPECT_EQ(boxes, QStringList(QStringLiteral("warning: Windows Sockets error -1 occurred in Cleanup.")));
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "tool_seams.h"
#include "tools/name_resolution.h"

namespace {

class NameResolution : public ToolSeams {};

TEST_F(NameResolution, ResolveAddressesKeepsTheNameServicesOrder) {
  names[QStringLiteral("multi.example")] = {ip(192, 0, 2, 3), ip(10, 0, 0, 1), ip(192, 0, 2, 1)};
  EXPECT_EQ(dravel::ResolveAddresses(QStringLiteral("multi.example")),
            QStringList({QStringLiteral("192.0.2.3"), QStringLiteral("10.0.0.1"), QStringLiteral("192.0.2.1")}));
  EXPECT_EQ(dravel::ResolveAddresses(QStringLiteral("none.example")), QStringList());
  failSocketsStart();
  EXPECT_EQ(dravel::ResolveAddresses(QStringLiteral("multi.example")), std::nullopt);
}

TEST_F(NameResolution, ResolveName) {
  hosts[ip(10, 0, 0, 1)] = QStringLiteral("  host.example  ");
  hosts[ip(10, 0, 0, 2)] = QStringLiteral("short") + QChar(0) + QStringLiteral("junk");
  hosts[ip(10, 0, 0, 3)] = QString(300, QLatin1Char('h'));
  struct Case {
    const char* address;
    QString expected;
  };
  const Case cases[] = {
      {"10.0.0.1", QStringLiteral("host.example")},
      {"10.0.0.2", QStringLiteral("short")},
      {"10.0.0.3", QString(255, QLatin1Char('h'))},
      {"10.0.0.9", QString()},
      {"not an address", QString()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dravel::ResolveName(QString::fromUtf8(c.address)), c.expected) << c.address;
  }
  failSocketsStart();
  EXPECT_EQ(dravel::ResolveName(QStringLiteral("10.0.0.1")), QString());
}

}  // namespace

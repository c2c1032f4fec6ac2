// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "tool_seams.h"
#include "tools/ipv4_address.h"

#include <cstring>

namespace {

using AddressFromString = ToolSeams;

TEST_F(AddressFromString, DottedTextAndNames) {
  names[QStringLiteral("gateway")] = {ip(192, 168, 1, 1), ip(192, 168, 1, 2)};
  struct Case {
    const char* text;
    std::optional<QString> expected;  // nothing: an error
  };
  const Case cases[] = {
      {"10.0.0.1", QStringLiteral("10.0.0.1")},
      {"300.1.256.4", QStringLiteral("44.1.0.4")},
      {" 10. 0 .0.1", QStringLiteral("10.0.0.1")},
      {"10.0.1", QStringLiteral("0.0.0.0")},
      {"10.", std::nullopt},
      {"1.2.3.4.5", std::nullopt},
      {"1.x.3.4", std::nullopt},
      {"1..3.4", std::nullopt},
      {"123.example", std::nullopt},
      {"gateway", QStringLiteral("192.168.1.1")},
      {"nowhere", QStringLiteral("0.0.0.0")},
  };
  for (const Case& c : cases) {
    const std::optional<dravel::Ipv4Address> got = dravel::AddressFromString(QString::fromUtf8(c.text));
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.text;
    if (got) {
      EXPECT_EQ(dravel::dottedAddress(*got), *c.expected) << c.text;
    }
  }
  EXPECT_EQ(nameLookups, QStringList({QStringLiteral("gateway"), QStringLiteral("nowhere")}));
}

TEST_F(AddressFromString, BytesAreInMemoryOrder) {
  const dravel::Ipv4Address address = *dravel::AddressFromString(QStringLiteral("10.0.0.1"));
  unsigned char bytes[4];
  std::memcpy(bytes, &address, sizeof bytes);
  EXPECT_EQ(bytes[0], 10);
  EXPECT_EQ(bytes[1], 0);
  EXPECT_EQ(bytes[2], 0);
  EXPECT_EQ(bytes[3], 1);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "tools/chat_links.h"
#include "tools/input_history.h"
#include "tools/name_completion.h"

#include <gtest/gtest.h>

namespace {

using dravel::LinkSpan;

TEST(InputHistory, UpAndDownWalkTheSentLinesAndKeepTheTypedOne) {
  dravel::InputHistory h;
  EXPECT_EQ(h.older(QStringLiteral("typing")), std::nullopt);
  EXPECT_EQ(h.newer(), std::nullopt);
  for (const char* line : {"one", "two", "two", "", "/join x"}) {
    h.add(QLatin1String(line));
  }
  EXPECT_EQ(h.older(QStringLiteral("draft")), QStringLiteral("/join x"));
  EXPECT_EQ(h.older(QStringLiteral("/join x")),
            QStringLiteral("two"));  // repeats and empty lines kept once / not at all
  EXPECT_EQ(h.older(QStringLiteral("two")), QStringLiteral("one"));
  EXPECT_EQ(h.older(QStringLiteral("one")), std::nullopt);
  EXPECT_EQ(h.newer(), QStringLiteral("two"));
  EXPECT_EQ(h.newer(), QStringLiteral("/join x"));
  EXPECT_EQ(h.newer(), QStringLiteral("draft"));
  EXPECT_EQ(h.newer(), std::nullopt);

  // Sending starts the walk over at the newest line.
  EXPECT_EQ(h.older(QString()), QStringLiteral("/join x"));
  h.add(QStringLiteral("three"));
  EXPECT_EQ(h.older(QString()), QStringLiteral("three"));

  dravel::InputHistory full;
  for (int i = 0; i < dravel::InputHistory::kMaxLines + 5; ++i) full.add(QString::number(i));
  int walked = 0;
  while (full.older(QString())) ++walked;
  EXPECT_EQ(walked, dravel::InputHistory::kMaxLines);
}

TEST(NameCompletion, CompletesTheWordBeforeTheCursorAndCyclesThroughMatches) {
  const QStringList users = {QStringLiteral("Alice"), QStringLiteral("bob"), QStringLiteral("ALBERT"),
                             QStringLiteral("Carol")};
  dravel::NameCompletion c;
  auto r = c.complete(QStringLiteral("hi al"), 5, users);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, QStringLiteral("hi Alice"));
  EXPECT_EQ(r->cursor, 8);
  r = c.complete(r->text, r->cursor, users);
  EXPECT_EQ(r->text, QStringLiteral("hi ALBERT"));
  r = c.complete(r->text, r->cursor, users);
  EXPECT_EQ(r->text, QStringLiteral("hi Alice"));

  // Typing in between starts a new completion; text after the cursor stays.
  r = c.complete(QStringLiteral("B and more"), 1, users);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->text, QStringLiteral("bob and more"));
  EXPECT_EQ(r->cursor, 3);

  EXPECT_FALSE(c.complete(QStringLiteral("hi zed"), 6, users));
  EXPECT_FALSE(c.complete(QStringLiteral("hi "), 3, users));
  EXPECT_FALSE(c.complete(QString(), 0, users));
  EXPECT_FALSE(c.complete(QStringLiteral("al"), 2, {}));
}

TEST(ChatLinks, FindsHttpAndHttpsAddresses) {
  struct Case {
    const char* text;
    QList<LinkSpan> links;
  };
  const Case cases[] = {
      {"see http://example.com/x?y=1 now", {{4, 24}}},
      {"HTTPS://Example.com.", {{0, 19}}},
      {"(http://example.com/a_(b)) and https://b.example/", {{1, 24}, {31, 18}}},
      {"ftp://example.com and www.example.com", {}},
      {"http:// alone", {}},
      {"nohttp://x", {}},
      {"<http://example.com>", {{1, 18}}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dravel::findLinks(QString::fromUtf8(c.text)), c.links) << c.text;
  }
}

}  // namespace

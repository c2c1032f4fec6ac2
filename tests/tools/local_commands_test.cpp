// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "tool_seams.h"
#include "tools/local_commands.h"

namespace {

class LocalCommands : public ToolSeams {
protected:
  QStringList printed;
  QStringList profiles;
  dravel::LocalCommandContext context{
      [this](const QString& t) { printed << t; }, [this](const QString& a) { profiles << a; }, {}};

  void SetUp() override {
    ToolSeams::SetUp();
    names[QStringLiteral("multi.example")] = {ip(192, 0, 2, 3), ip(10, 0, 0, 1), ip(192, 0, 2, 1)};
    names[QStringLiteral("one.example")] = {ip(192, 0, 2, 9)};
    hosts[ip(10, 0, 0, 1)] = QStringLiteral("ten.example");
  }
};

TEST_F(LocalCommands, CommandsAndTheirOutput) {
  struct Case {
    const char* line;  // without its slash
    bool local;
    QStringList printed;
    QStringList profiles;
  };
  const Case cases[] = {
      {"nslookup multi.example",
       true,
       {QStringLiteral("Resolved multi.example to 192.0.2.3, 10.0.0.1, 192.0.2.1")},
       {}},
      {"nslookup one.example", true, {QStringLiteral("Resolved one.example to 192.0.2.9")}, {}},
      {"nslookup none.example", true, {QStringLiteral("Unable to resolve none.example")}, {}},
      {"dns multi.example", true, {QStringLiteral("Resolved multi.example to 192.0.2.3")}, {}},
      {"dns 10.0.0.1", true, {QStringLiteral("Resolved 10.0.0.1 to ten.example")}, {}},
      {"dns 10.0.0.2", true, {QStringLiteral("Could not resolve 10.0.0.2")}, {}},
      {"dns none.example", true, {QStringLiteral("Could not resolve none.example")}, {}},
      {"DNS 10.0.0.1", true, {QStringLiteral("Resolved 10.0.0.1 to ten.example")}, {}},
      {"tracert anything.example", true, {}, {}},
      {"PING 192.0.2.5", true, {QStringLiteral("192.0.2.5 returned a ping time of: 7 ms.")}, {}},
      {"ping 10.0.1", true, {QStringLiteral("10.0.1 is dead or unresponsive.")}, {}},
      {"ping %1%2", true, {QStringLiteral("%1%2 is dead or unresponsive.")}, {}},
      {"profile SomeOne", true, {}, {QStringLiteral("SomeOne")}},
      {"profile two words", true, {}, {QStringLiteral("two words")}},
      {"profile ", true, {}, {}},
      // Not local: no blank, or a word of the server's.
      {"ping", false, {}, {}},
      {"profile", false, {}, {}},
      {"join x", false, {}, {}},
      {"pingx host", false, {}, {}},
      {"", false, {}, {}},
  };
  for (const Case& c : cases) {
    printed.clear();
    profiles.clear();
    EXPECT_EQ(dravel::RunLocalCommand(QString::fromUtf8(c.line), context), c.local) << c.line;
    EXPECT_EQ(printed, c.printed) << c.line;
    EXPECT_EQ(profiles, c.profiles) << c.line;
  }
  EXPECT_EQ(echoes, QStringList({QStringLiteral("192.0.2.5 Echo This 1000")}));
}

TEST_F(LocalCommands, PingOfAnUnreachableHostKeepsTheArgumentsCase) {
  echoStatus = dravel::kEchoTimedOut;
  names[QStringLiteral("SomeHost.Example")] = {ip(192, 0, 2, 4)};
  EXPECT_TRUE(dravel::RunLocalCommand(QStringLiteral("Ping SomeHost.Example"), context));
  EXPECT_EQ(printed, QStringList(QStringLiteral("SomeHost.Example is dead or unresponsive.")));
  EXPECT_EQ(nameLookups, QStringList(QStringLiteral("SomeHost.Example")));
}

TEST_F(LocalCommands, SocketLibraryThatWillNotStart) {
  failSocketsStart();
  struct Case {
    const char* line;
    bool local;
    QStringList printed;
  };
  const Case cases[] = {
      {"ping 192.0.2.5", true, {QStringLiteral("192.0.2.5 is dead or unresponsive.")}},
      {"dns 10.0.0.1", true, {QStringLiteral("Could not resolve 10.0.0.1")}},
      {"dns multi.example", false, {}},
      {"nslookup multi.example", false, {}},
  };
  for (const Case& c : cases) {
    printed.clear();
    boxes.clear();
    EXPECT_EQ(dravel::RunLocalCommand(QString::fromUtf8(c.line), context), c.local) << c.line;
    EXPECT_EQ(printed, c.printed) << c.line;
    EXPECT_EQ(boxes.size(), 1) << c.line;
  }
}

}  // namespace

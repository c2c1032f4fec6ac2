// SPDX-License-Identifier: GPL-3.0-or-later
// Logons through a real SOCKS5 proxy on loopback, by the component and by the
// console host, with and without a user name and password; proxies that cannot
// be reached or refuse, and a setting that is no proxy URL.

#include "proxy/socks_proxy.h"

#include "kit/wait.h"
#include "simulation/sim_server.h"

#include <quorvane/logon_failure.h>
#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <QProcess>

#include <ostream>

namespace {

constexpr int kBoundMs = 20000;

struct Watched {
  QByteArrayList events;
  QList<QPair<QByteArray, QByteArray>> failures;  // reason, description
  bool joined = false;
  bool lost = false;
};

void watch(Quorvane& q, Watched& w) {
  QObject::connect(&q, &Quorvane::BNLSConnecting, [&w] { w.events << "BNLSConnecting"; });
  QObject::connect(&q, &Quorvane::JoinedChannel, [&w](const QByteArray&, qint32, bool) { w.joined = true; });
  QObject::connect(&q, &Quorvane::BnetDisconnected, [&w] { w.lost = true; });
  QObject::connect(&q, &Quorvane::BnetError, [&w](qint16, const QByteArray&) { w.lost = true; });
  QObject::connect(&q, &Quorvane::LogonFailed, [&w](const QByteArray& reason, const QByteArray& description) {
    w.failures.append({reason, description});
  });
}

struct Credentials {
  const char* name;
  QByteArray user;
  QByteArray password;
};

void PrintTo(const Credentials& c, std::ostream* os) { *os << c.name; }

class ThroughProxy : public ::testing::TestWithParam<Credentials> {};

QByteArray proxyUrl(const Credentials& c, const QByteArray& address) {
  return "socks5://" + (c.user.isEmpty() ? QByteArray() : c.user + ':' + c.password + '@') + address;
}

// The bot reaches chat through the proxy, and only through it: once the proxy
// is gone, so is the connection.
TEST_P(ThroughProxy, TheComponentLogsOnAndItsConnectionsRunThroughTheProxy) {
  const Credentials& c = GetParam();
  SocksProxy proxy;
  const QByteArray address = proxy.start(c.user, c.password);
  ASSERT_FALSE(address.isEmpty()) << proxy.error().constData();
  simulation::SimServer server;
  Quorvane q;
  Watched w;
  watch(q, w);
  simulation::logOnToSimServer(q, server, "Wanderer", "Proxied");
  q.setProxy(proxyUrl(c, address));
  q.Connect();
  ASSERT_TRUE(waitUntil([&] { return w.joined || !w.failures.isEmpty(); }, kBoundMs));
  ASSERT_TRUE(w.failures.isEmpty()) << w.failures.first().second.constData();
  proxy.stop();
  EXPECT_TRUE(waitUntil([&] { return w.lost; }, kBoundMs)) << "the chat connection did not go through the proxy";
}

TEST_P(ThroughProxy, TheConsoleHostLogsOnWithProxy) {
  const Credentials& c = GetParam();
  SocksProxy proxy;
  const QByteArray address = proxy.start(c.user, c.password);
  ASSERT_FALSE(address.isEmpty()) << proxy.error().constData();
  simulation::SimServer server;
  QProcess cli;
  QByteArray out;
  QObject::connect(&cli, &QProcess::readyReadStandardOutput, [&] { out += cli.readAllStandardOutput(); });
  cli.start(QStringLiteral(QUORVANE_CLI_PATH),
            {"--proxy", QString::fromUtf8(proxyUrl(c, address)), "--bnls",
             QStringLiteral("127.0.0.1:%1").arg(server.bnlsPort()), "--server",
             QStringLiteral("127.0.0.1:%1").arg(server.bnetPort()), "--user", "Wanderer", "--password", "secret",
             "--product", "RATS", "--cdkey", "1234567890123", "--channel", "Proxied"});
  ASSERT_TRUE(cli.waitForStarted(10000));
  EXPECT_TRUE(
      waitUntil([&] { return out.contains("JoinedChannel") || cli.state() == QProcess::NotRunning; }, kBoundMs));
  cli.closeWriteChannel();
  EXPECT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, kBoundMs));
  if (cli.state() != QProcess::NotRunning) cli.kill();
  cli.waitForFinished(5000);
  out += cli.readAllStandardOutput();
  EXPECT_TRUE(out.contains("JoinedChannel\tProxied")) << out.constData() << cli.readAllStandardError().constData();
  EXPECT_EQ(cli.exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Credentials, ThroughProxy,
                         ::testing::Values(Credentials{"NoUser", {}, {}},
                                           Credentials{"UserAndPassword", "bob", "pr0xy pass"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A proxy that cannot be reached, or refuses the user name and password, ends
// the logon once, naming the proxy but never its password.
struct Refusal {
  const char* name;
  bool running;     // a proxy listens (with a user and password), or nothing does
  QByteArray user;  // what the bot gives
  QByteArray password;
  const char* shown;  // the proxy as the sentence names it, after "socks5://"
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class RefusingProxy : public ::testing::TestWithParam<Refusal> {};

TEST_P(RefusingProxy, EndsTheLogonWithProxyFailedOnce) {
  const Refusal& r = GetParam();
  SocksProxy proxy;
  QByteArray address = "127.0.0.1:" + QByteArray::number(freeLoopbackPort());
  if (r.running) {
    address = proxy.start("bob", "right");
    ASSERT_FALSE(address.isEmpty()) << proxy.error().constData();
  }
  simulation::SimServer server;
  Quorvane q;
  Watched w;
  watch(q, w);
  simulation::logOnToSimServer(q, server, "Wanderer", "Proxied");
  q.setProxy("socks5://" + (r.user.isEmpty() ? QByteArray() : r.user + ':' + r.password + '@') + address);
  q.Connect();
  ASSERT_TRUE(waitUntil([&] { return !w.failures.isEmpty(); }, kBoundMs));
  runEventLoopFor(200);
  ASSERT_EQ(w.failures.size(), 1);
  EXPECT_EQ(w.failures[0].first, quorvane::logon_failure::ProxyFailed);
  const QByteArray& description = w.failures[0].second;
  EXPECT_TRUE(description.startsWith("The proxy socks5://" + QByteArray(r.shown) + address +
                                     " did not take the connection to the BNLS server: "))
      << description.constData();
  if (!r.password.isEmpty()) {
    EXPECT_FALSE(description.contains(r.password)) << description.constData();
  }
  EXPECT_FALSE(w.joined);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefusingProxy,
                         ::testing::Values(Refusal{"NothingListens", false, {}, {}, ""},
                                           Refusal{"WrongPassword", true, "bob", "wrong", "bob@"},
                                           Refusal{"NoUserGiven", true, {}, {}, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProxySetting, ThatIsNoProxyUrlIsRefusedAtConnectWithoutShowingIt) {
  Quorvane q;
  Watched w;
  watch(q, w);
  simulation::logOnToSimServer(q, "127.0.0.1:1", "127.0.0.1:2", "Wanderer", "Proxied");
  q.setProxy("socks5://bob:hunter2@no-port");
  q.Connect();
  ASSERT_EQ(w.failures.size(), 1);
  EXPECT_EQ(w.failures[0].first, quorvane::logon_failure::ProxyInvalid);
  EXPECT_FALSE(w.failures[0].second.contains("hunter2"));
  EXPECT_TRUE(w.events.isEmpty()) << "nothing was started";
}

TEST(ProxySetting, TheConsoleHostReportsARefusingProxyAndExitsWithOne) {
  const QByteArray closed = "127.0.0.1:" + QByteArray::number(freeLoopbackPort());
  QProcess cli;
  cli.start(QStringLiteral(QUORVANE_CLI_PATH), {"--proxy", QString::fromUtf8("socks5://bob:hunter2@" + closed),
                                                "--server", "127.0.0.1:1", "--user", "Wanderer", "--product", "RATS"});
  ASSERT_TRUE(cli.waitForStarted(10000));
  ASSERT_TRUE(waitUntil([&] { return cli.state() == QProcess::NotRunning; }, kBoundMs));
  const QByteArray out = cli.readAllStandardOutput();
  const QByteArray last = out.trimmed().split('\n').last();
  EXPECT_TRUE(last.startsWith("LogonFailed\tProxyFailed\tThe proxy socks5://bob@" + closed)) << out.constData();
  EXPECT_FALSE(out.contains("hunter2"));
  EXPECT_EQ(cli.exitCode(), 1);
}

}  // namespace

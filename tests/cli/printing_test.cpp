// SPDX-License-Identifier: GPL-3.0-or-later
#include "event_printer.h"
#include "kit/printers.h"

#include <quorvane/event_tap.h>
#include <quorvane/quorvane.h>

#include <gtest/gtest.h>

#include <cstdio>

using quorvane::formatEvent;

namespace {

TEST(EventLine, ArgumentsInOrderSeparatedByTabs) {
  const std::pair<QByteArray, QVariantList> cases[] = {
      {"BnetConnected", {}},
      {"LogonEvent", {qint32{2}}},
      {"BNLSError", {qint16{-3}, QByteArray("Connection refused")}},
      {"VersionCheck", {qint32{-2147483647 - 1}}},
      {"BNLSAuthEvent", {true}},
      {"UserLeaves", {QByteArray("bob"), qint32{16}, false}},
      {"UserTalk", {QByteArray("a\tb\\c"), qint32{0}, QByteArray("x\x01\x7F\xFF", 4), qint32{-1}, true}},
      {"ServerInfo", {QByteArray("\0nul", 4), false}},
      {"ChannelList", {QByteArray("")}},
  };
  const QByteArray expected[] = {
      "BnetConnected",
      "LogonEvent\t2",
      "BNLSError\t-3\tConnection refused",
      "VersionCheck\t-2147483648",
      "BNLSAuthEvent\tTrue",
      "UserLeaves\tbob\t16\tFalse",
      "UserTalk\ta\\x09b\\x5Cc\t0\tx\\x01\\x7F\\xFF\t-1\tTrue",
      "ServerInfo\t\\x00nul\tFalse",
      "ChannelList\t",
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(formatEvent(cases[i].first, cases[i].second), expected[i]);
}

QByteArray readAll(std::FILE* f) {
  std::rewind(f);
  QByteArray out;
  char buf[256];
  for (size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) out.append(buf, static_cast<qsizetype>(n));
  return out;
}

TEST(EventLine, PrinterWritesEachEventAndDebuggerOnlyWhenAsked) {
  for (const bool debug : {false, true}) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    Quorvane q;
    QByteArrayList heard;
    cli::printEvents(
        q, debug, [&](const QByteArray& name, const QVariantList&) { heard.append(name); }, out);
    emit q.Debugger(" FF 0F");
    emit q.WhisperFromUser("bob", 0, "hi\r\n", false);
    emit q.LoggedOnAs("bob", "bob", "RATS");
    const QByteArray debugLine = debug ? "Debugger\t FF 0F\n" : "";
    EXPECT_EQ(readAll(out), debugLine + "WhisperFromUser\tbob\t0\thi\\x0D\\x0A\tFalse\nLoggedOnAs\tbob\tbob\tRATS\n");
    EXPECT_EQ(heard.size(), debug ? 3 : 2);
    std::fclose(out);
  }
}

}  // namespace

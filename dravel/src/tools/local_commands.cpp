// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/local_commands.h"

#include "tools/icmp_echo.h"
#include "tools/name_resolution.h"
#include "tools/ping_host.h"
#include "tools/sockets_library.h"

#include <QCoreApplication>
#include <QStringList>

#include <algorithm>
#include <memory>

namespace dravel {

namespace {

constexpr qint32 kPingTimeout = 1000;

// Digits only, once the dots are gone: an address to look up by name.
bool isAddress(const QString& argument) {
  QString digits = argument;
  digits.remove(QLatin1Char('.'));
  return !digits.isEmpty() &&
         std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

void inBackground(const LocalCommandContext& context, std::function<void()> work, std::function<void()> done) {
  if (context.inBackground) {
    context.inBackground(std::move(work), std::move(done));
    return;
  }
  work();
  done();
}

// Runs `lookUp` in the background and prints what `say` makes of its result.
void lookUpThenPrint(const LocalCommandContext& context, std::function<QStringList()> lookUp,
                     std::function<QString(const QStringList&)> say) {
  auto found = std::make_shared<QStringList>();
  inBackground(
      context, [found, lookUp = std::move(lookUp)] { *found = lookUp(); },
      [found, say = std::move(say), print = context.print] {
        SocketsCleanup();
        print(say(*found));
      });
}

bool dns(const QString& argument, const LocalCommandContext& context) {
  const bool address = isAddress(argument);
  if (!SocketsInitialize()) {
    if (!address) {
      return false;
    }
    context.print(QCoreApplication::translate("LocalCommands", "Could not resolve %1").arg(argument));
    return true;
  }
  lookUpThenPrint(
      context,
      [argument, address] { return address ? QStringList(officialNameOf(argument)) : addressesOf(argument).mid(0, 1); },
      [argument](const QStringList& found) {
        const QString first = found.value(0);
        return first.isEmpty() ? QCoreApplication::translate("LocalCommands", "Could not resolve %1").arg(argument)
                               : QCoreApplication::translate("LocalCommands", "Resolved %1 to %2").arg(argument, first);
      });
  return true;
}

bool nslookup(const QString& argument, const LocalCommandContext& context) {
  if (!SocketsInitialize()) {
    return false;
  }
  lookUpThenPrint(
      context, [argument] { return addressesOf(argument); },
      [argument](const QStringList& addresses) {
        return addresses.isEmpty() ? QCoreApplication::translate("LocalCommands", "Unable to resolve %1").arg(argument)
                                   : QCoreApplication::translate("LocalCommands", "Resolved %1 to %2")
                                         .arg(argument, addresses.join(u", "));
      });
  return true;
}

void ping(const QString& argument, const LocalCommandContext& context) {
  const QString dead = QCoreApplication::translate("LocalCommands", "%1 is dead or unresponsive.").arg(argument);
  if (argument.trimmed().isEmpty() || !SocketsInitialize()) {
    context.print(dead);
    return;
  }
  auto reply = std::make_shared<EchoReply>();
  inBackground(
      context, [reply, argument] { *reply = pingHostReply(argument, kPingTimeout); },
      [reply, argument, dead, print = context.print] {
        SocketsCleanup();
        if (reply->Status != kEchoSuccess) {
          print(dead);
          return;
        }
        PingTime = qint32(reply->RoundTripTime);
        print(QCoreApplication::translate("LocalCommands", "%1 returned a ping time of: %2 ms.")
                  .arg(argument, QString::number(PingTime)));
      });
}

}  // namespace

bool RunLocalCommand(const QString& text, const LocalCommandContext& context) {
  const qsizetype blank = text.indexOf(QLatin1Char(' '));
  if (blank < 0) {
    return false;
  }
  const QString word = text.left(blank).toLower();
  const QString argument = text.mid(blank + 1);
  if (word == u"dns") {
    return dns(argument, context);
  }
  if (word == u"nslookup") {
    return nslookup(argument, context);
  }
  if (word == u"tracert") {
    return true;
  }
  if (word == u"ping") {
    ping(argument, context);
    return true;
  }
  if (word == u"profile") {
    if (!argument.isEmpty()) {
      context.requestProfile(argument);
    }
    return true;
  }
  return false;
}

}  // namespace dravel

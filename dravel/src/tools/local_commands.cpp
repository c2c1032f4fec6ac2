#include "tools/local_commands.h"

#include "tools/icmp_echo.h"
#include "tools/name_resolution.h"
#include "tools/ping_host.h"

#include <QStringList>

#include <algorithm>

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

bool dns(const QString& argument, const LocalCommandContext& context) {
  QString found;
  if (isAddress(argument)) {
    found = ResolveName(argument);
  } else {
    const std::optional<QStringList> addresses = ResolveAddresses(argument);
    if (!addresses) {
      return false;
    }
    found = addresses->value(0);
  }
  context.print(found.isEmpty() ? QStringLiteral("Could not resolve ") + argument
                                : QStringLiteral("Resolved %1 to %2").arg(argument, found));
  return true;
}

bool nslookup(const QString& argument, const LocalCommandContext& context) {
  const std::optional<QStringList> addresses = ResolveAddresses(argument);
  if (!addresses) {
    return false;
  }
  context.print(addresses->isEmpty() ? QStringLiteral("Unable to resolve ") + argument
                                     : QStringLiteral("Resolved %1 to %2").arg(argument, addresses->join(u", ")));
  return true;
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
    context.print(PingHost(argument, kPingTimeout)
                      ? QStringLiteral("%1 returned a ping time of: %2 ms.").arg(argument, QString::number(PingTime))
                      : argument + QStringLiteral(" is dead or unresponsive."));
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

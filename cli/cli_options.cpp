// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli_options.h"

#include <QCommandLineParser>
#include <QStringList>

namespace cli {

namespace {

// The arguments go through Qt's parser as Latin-1 text: every byte becomes
// one character and comes back unchanged, so names and passwords stay byte-exact.
QString text(const QByteArray& bytes) { return QString::fromLatin1(bytes); }
QByteArray bytes(const QString& text) { return text.toLatin1(); }

// The options that set a connection setting, one line each.
struct SettingOption {
  const char* name;
  Setting setting;
};
const SettingOption kSettingOptions[] = {
    {"server", Setting::Server},
    {"bnls", Setting::BNLSServer},
    {"user", Setting::Username},
    {"password", Setting::Password},
    {"new-password", Setting::NewPassword},
    {"product", Setting::Product},
    {"cdkey", Setting::CDKey},
    {"lodkey", Setting::LODKey},
    {"channel", Setting::HomeChannel},
    {"realm", Setting::Realm},
    {"character", Setting::Character},
    {"bnls-bot-id", Setting::BNLSBotID},
    {"bnls-bot-password", Setting::BNLSBotPassword},
    {"proxy", Setting::Proxy},
};

// Every other option: a flag, or one that takes a value of its own kind.
const QCommandLineOption kHelp({"h", "help"}, {});
const QCommandLineOption kVersion("version", {});
const QCommandLineOption kDebug("debug", {});
const QCommandLineOption kStay("stay", {});
const QCommandLineOption kUseRealm("use-realm", {});
const QCommandLineOption kConfig("config", {}, "FILE");
const QCommandLineOption kBot("bot", {}, "N");
const QCommandLineOption kLogonTimeout("logon-timeout", {}, "SECONDS");
const QCommandLineOption kLocalHashing("local-hashing", {});
const QCommandLineOption kSendQueue("send-queue", {});
const QCommandLineOption kReconnect("reconnect", {});
const QCommandLineOption kKeepAlive("keep-alive", {}, "SECONDS");
const QCommandLineOption kKeeper("keeper", {}, "DATABASE");
const QCommandLineOption kTrigger("trigger", {}, "X");
const QCommandLineOption kGreet("greet", {}, "TEXT");
const QCommandLineOption kClanRanks("clan-ranks", {}, "MAPPING");
const QCommandLineOption kSendTimeout("send-timeout", {}, "SECONDS");
const QCommandLineOption kScript("script", {}, "FILE");
const QCommandLineOption kLogonSpacing("logon-spacing", {}, "MS");

// The longest trigger the keeper takes.
constexpr qsizetype kMaxTrigger = 8;

QCommandLineOption settingOption(const SettingOption& o) { return {QString::fromLatin1(o.name), {}, "VALUE"}; }

QList<QCommandLineOption> allOptions() {
  QList<QCommandLineOption> options{kHelp,        kVersion,   kDebug,        kStay,         kUseRealm,
                                    kConfig,      kBot,       kLogonTimeout, kLocalHashing, kSendQueue,
                                    kReconnect,   kKeepAlive, kKeeper,       kTrigger,      kGreet,
                                    kSendTimeout, kScript,    kLogonSpacing, kClanRanks};
  for (const SettingOption& o : kSettingOptions) options.append(settingOption(o));
  return options;
}

// "--name" or "--name=value" of an option that takes a value; nothing for any other argument.
const QCommandLineOption* valueOptionOf(const QByteArray& arg, const QList<QCommandLineOption>& options) {
  if (!arg.startsWith("--")) return nullptr;
  const QString name = text(arg.mid(2).split('=').first());
  for (const QCommandLineOption& o : options)
    if (o.names().contains(name)) return o.valueName().isEmpty() ? nullptr : &o;
  return nullptr;
}

// What a value option says when its value is missing.
QByteArray missingValue(const QString& name) {
  if (name == kConfig.names().first()) return "--config needs a file name";
  if (name == kBot.names().first()) return "--bot needs a bot number";
  if (name == kLogonTimeout.names().first()) return "--logon-timeout needs a number of seconds";
  if (name == kKeepAlive.names().first()) return "--keep-alive needs a number of seconds";
  if (name == kKeeper.names().first()) return "--keeper needs a file name or a postgresql:// address";
  if (name == kSendTimeout.names().first()) return "--send-timeout needs a number of seconds";
  if (name == kScript.names().first()) return "--script needs a file name";
  if (name == kLogonSpacing.names().first()) return "--logon-spacing needs a number of milliseconds";
  return "--" + bytes(name) + " needs a value";
}

// The first unknown option as it was written.
QByteArray unknownAsGiven(const QStringList& unknown, const QByteArrayList& args) {
  for (const QByteArray& arg : args) {
    if (!arg.startsWith('-')) continue;
    const QByteArray name = arg.split('=').first();
    QByteArray bare = name;
    while (bare.startsWith('-')) bare.remove(0, 1);
    if (unknown.contains(text(bare))) return name;
  }
  return (unknown.first().size() == 1 ? "-" : "--") + bytes(unknown.first());
}

// Qt's parser says what went wrong in its own words; this names the option the
// way the rest of the console host does.
QByteArray parseError(const QCommandLineParser& parser, const QByteArrayList& args,
                      const QList<QCommandLineOption>& options) {
  if (!parser.unknownOptionNames().isEmpty())
    return "unknown option \"" + unknownAsGiven(parser.unknownOptionNames(), args) + "\"";
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QByteArray& arg = args[i];
    if (!arg.startsWith('-')) continue;
    const bool inlineValue = arg.contains('=');
    if (const QCommandLineOption* o = valueOptionOf(arg, options)) {
      if (!inlineValue && i + 1 == args.size()) return missingValue(o->names().first());
      if (!inlineValue) ++i;  // its value
    } else if (inlineValue) {
      return arg.split('=').first() + " takes no value";
    }
  }
  return bytes(parser.errorText());
}

// --simulate takes TYPE MESSAGE and an optional USERNAME (any argument that
// does not start with "--"), which no option parser reads as one option: it is
// taken out before the others are parsed. The values of other options are
// skipped, so "--user --simulate" names a user.
QByteArray takeSimulate(QByteArrayList& args, CliOptions& o, const QList<QCommandLineOption>& options) {
  QByteArrayList rest;
  for (qsizetype i = 0; i < args.size(); ++i) {
    const QByteArray& arg = args[i];
    if (arg.startsWith("--simulate=")) return "--simulate takes TYPE MESSAGE [USERNAME]";
    if (arg.startsWith("--copy-users=")) return "--copy-users takes FROM TO";
    if (arg == "--copy-users") {
      if (i + 2 >= args.size() || args[i + 1].isEmpty() || args[i + 2].isEmpty())
        return "--copy-users needs FROM and TO (users databases: files or postgresql:// addresses)";
      o.copyUsers = CopyUsersRequest{args[i + 1], args[i + 2]};
      i += 2;
      continue;
    }
    if (arg == "--simulate") {
      if (i + 2 >= args.size()) return "--simulate needs TYPE and MESSAGE";
      SimulateRequest s{args[i + 1], args[i + 2], {}};
      i += 2;
      if (i + 1 < args.size() && !args[i + 1].startsWith("--")) s.username = args[++i];
      o.simulate = s;
      continue;
    }
    rest.append(arg);
    if (valueOptionOf(arg, options) && !arg.contains('=') && i + 1 < args.size()) rest.append(args[++i]);
  }
  args = rest;
  return {};
}

// A whole number of at least `least`.
std::optional<int> numberOf(const QString& value, int least) {
  bool ok = false;
  const int n = value.toInt(&ok);
  if (!ok || n < least) return std::nullopt;
  return n;
}

// Reads a number option of at least `least` into `*value` when it is given.
// Returns what is wrong with it ("--NAME needs NEEDS, not "VALUE""), or nothing.
QByteArray readNumber(const QCommandLineParser& parser, const QCommandLineOption& option, int least, const char* needs,
                      int* value) {
  if (!parser.isSet(option)) return {};
  const std::optional<int> n = numberOf(parser.value(option), least);
  if (!n)
    return "--" + bytes(option.names().first()) + " needs " + needs + ", not \"" + bytes(parser.value(option)) + '"';
  *value = *n;
  return {};
}

}  // namespace

ParsedOptions parseOptions(const QByteArrayList& given) {
  ParsedOptions parsed;
  CliOptions& o = parsed.options;
  auto fail = [&parsed](const QByteArray& why) {
    parsed.error = why;
    return parsed;
  };

  const QList<QCommandLineOption> options = allOptions();
  QByteArrayList args = given;
  if (const QByteArray error = takeSimulate(args, o, options); !error.isEmpty()) return fail(error);

  QCommandLineParser parser;
  parser.addOptions(options);
  QStringList arguments{QStringLiteral("quorvane-cli")};
  for (const QByteArray& arg : args) arguments.append(text(arg));
  if (!parser.parse(arguments)) return fail(parseError(parser, args, options));
  if (!parser.positionalArguments().isEmpty())
    return fail("unknown option \"" + bytes(parser.positionalArguments().first()) + "\"");

  o.help = parser.isSet(kHelp);
  o.version = parser.isSet(kVersion);
  o.debug = parser.isSet(kDebug);
  o.stay = parser.isSet(kStay);
  if (parser.isSet(kUseRealm)) o.settings[Setting::UseRealm] = "True";
  if (parser.isSet(kLocalHashing)) o.settings[Setting::LocalHashing] = "True";
  o.sendQueue = parser.isSet(kSendQueue);
  o.reconnect = parser.isSet(kReconnect);
  if (o.reconnect) o.stay = true;
  for (const SettingOption& s : kSettingOptions) {
    const QCommandLineOption option = settingOption(s);
    if (parser.isSet(option)) o.settings[s.setting] = bytes(parser.value(option));
  }
  if (parser.isSet(kConfig)) {
    o.configFile = bytes(parser.value(kConfig));
    if (o.configFile.isEmpty()) return fail("--config needs a file name");
  }
  if (parser.isSet(kBot)) {
    o.bot = numberOf(parser.value(kBot), 1);
    if (!o.bot) return fail("--bot needs a bot number of 1 or more, not \"" + bytes(parser.value(kBot)) + "\"");
  }
  if (QByteArray e = readNumber(parser, kLogonTimeout, 0, "a number of seconds (0 for no limit)", &o.logonTimeout);
      !e.isEmpty())
    return fail(e);
  if (QByteArray e = readNumber(parser, kKeepAlive, 0, "a number of seconds of 0 or more", &o.keepAlive); !e.isEmpty())
    return fail(e);

  if (parser.isSet(kKeeper)) {
    o.keeper.file = bytes(parser.value(kKeeper));
    if (o.keeper.file.isEmpty()) return fail("--keeper needs a file name or a postgresql:// address");
    o.sendQueue = true;  // removals must not flood the server
  }
  if (parser.isSet(kTrigger)) {
    o.keeper.trigger = bytes(parser.value(kTrigger));
    const QByteArray& t = o.keeper.trigger;
    if (t.isEmpty() || t.size() > kMaxTrigger || t.startsWith('/') || t.contains(' '))
      return fail("--trigger needs 1 to 8 characters, no space and no leading /, not \"" + t + "\"");
  }
  if (parser.isSet(kGreet)) o.keeper.greet = bytes(parser.value(kGreet));
  if (parser.isSet(kClanRanks)) {
    QByteArray why;
    const std::optional<keeper::ClanRankMap> map = keeper::ParseClanRanks(bytes(parser.value(kClanRanks)), &why);
    if (!map) return fail("--clan-ranks: " + why);
    o.keeper.clanRanks = *map;
  }
  if (QByteArray e = readNumber(parser, kSendTimeout, 1, "a number of seconds of 1 or more", &o.sendTimeout);
      !e.isEmpty())
    return fail(e);
  if (QByteArray e = readNumber(parser, kLogonSpacing, 0, "a number of milliseconds of 0 or more", &o.logonSpacing);
      !e.isEmpty())
    return fail(e);

  for (const QString& file : parser.values(kScript)) {
    if (file.isEmpty()) return fail("--script needs a file name");
    o.scripts.append(bytes(file));
    o.sendQueue = true;  // what scripts say must not flood the server
  }

  if (o.bot && o.configFile.isEmpty()) return fail("--bot needs --config FILE");
  for (const QCommandLineOption* option : {&kTrigger, &kGreet, &kClanRanks}) {
    if (parser.isSet(*option) && o.keeper.file.isEmpty())
      return fail("--" + bytes(option->names().first()) + " needs --keeper FILE");
  }
  return parsed;
}

}  // namespace cli

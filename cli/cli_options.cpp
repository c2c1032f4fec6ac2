#include "cli_options.h"

namespace cli {

namespace {

struct ValueOption {
  const char* name;
  Setting setting;
};

const ValueOption valueOptions[] = {
    {"--server", Setting::Server},
    {"--bnls", Setting::BNLSServer},
    {"--user", Setting::Username},
    {"--password", Setting::Password},
    {"--new-password", Setting::NewPassword},
    {"--product", Setting::Product},
    {"--cdkey", Setting::CDKey},
    {"--lodkey", Setting::LODKey},
    {"--channel", Setting::HomeChannel},
    {"--realm", Setting::Realm},
    {"--character", Setting::Character},
    {"--bnls-bot-id", Setting::BNLSBotID},
    {"--bnls-bot-password", Setting::BNLSBotPassword},
};

const ValueOption* findValueOption(const QByteArray& name) {
  for (const ValueOption& o : valueOptions) {
    if (name == o.name) return &o;
  }
  return nullptr;
}

}  // namespace

ParsedOptions parseOptions(const QByteArrayList& args) {
  ParsedOptions parsed;
  CliOptions& o = parsed.options;
  auto fail = [&parsed](const QByteArray& why) {
    parsed.error = why;
    return parsed;
  };

  for (qsizetype i = 0; i < args.size(); ++i) {
    QByteArray name = args[i];
    std::optional<QByteArray> inlineValue;
    if (const qsizetype eq = name.indexOf('='); name.startsWith("--") && eq > 2) {
      inlineValue = name.mid(eq + 1);
      name.truncate(eq);
    }
    // The value of an option that takes one: after "=", or the next argument.
    auto value = [&](QByteArray& out) {
      if (inlineValue) {
        out = *inlineValue;
        return true;
      }
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    auto flag = [&](bool& out) {
      if (inlineValue) return false;
      out = true;
      return true;
    };

    if (name == "--help" || name == "-h") {
      if (!flag(o.help)) return fail(name + " takes no value");
    } else if (name == "--debug") {
      if (!flag(o.debug)) return fail(name + " takes no value");
    } else if (name == "--stay") {
      if (!flag(o.stay)) return fail(name + " takes no value");
    } else if (name == "--send-queue") {
      if (!flag(o.sendQueue)) return fail(name + " takes no value");
    } else if (name == "--reconnect") {
      if (!flag(o.reconnect)) return fail(name + " takes no value");
      o.stay = true;
    } else if (name == "--keep-alive") {
      QByteArray v;
      if (!value(v)) return fail("--keep-alive needs a number of seconds");
      bool ok = false;
      o.keepAlive = v.toInt(&ok);
      if (!ok || o.keepAlive < 0) return fail("--keep-alive needs a number of seconds of 0 or more, not \"" + v + "\"");
    } else if (name == "--use-realm") {
      if (inlineValue) return fail(name + " takes no value");
      o.settings[Setting::UseRealm] = "True";
    } else if (name == "--local-hashing") {
      if (inlineValue) return fail(name + " takes no value");
      o.settings[Setting::LocalHashing] = "True";
    } else if (const ValueOption* option = findValueOption(name)) {
      QByteArray v;
      if (!value(v)) return fail(name + " needs a value");
      o.settings[option->setting] = v;
    } else if (name == "--config") {
      if (!value(o.configFile) || o.configFile.isEmpty()) return fail("--config needs a file name");
    } else if (name == "--bot") {
      QByteArray v;
      if (!value(v)) return fail("--bot needs a bot number");
      bool ok = false;
      const int n = v.toInt(&ok);
      if (!ok || n < 1) return fail("--bot needs a bot number of 1 or more, not \"" + v + "\"");
      o.bot = n;
    } else if (name == "--simulate") {
      if (inlineValue) return fail("--simulate takes TYPE MESSAGE [USERNAME]");
      if (i + 2 >= args.size()) return fail("--simulate needs TYPE and MESSAGE");
      SimulateRequest s{args[i + 1], args[i + 2], {}};
      i += 2;
      if (i + 1 < args.size() && !args[i + 1].startsWith("--")) s.username = args[++i];
      o.simulate = s;
    } else {
      return fail("unknown option \"" + args[i] + "\"");
    }
  }

  if (o.bot && o.configFile.isEmpty()) return fail("--bot needs --config FILE");
  return parsed;
}

}  // namespace cli

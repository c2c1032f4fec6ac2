// SPDX-License-Identifier: GPL-3.0-or-later
#include "bot_config.h"
#include "cli_options.h"
#include "console_host.h"
#include "copy_users_command.h"
#include "exit_codes.h"
#include "leave_signals.h"
#include "simulation.h"
#include "usage.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

namespace {

int usageError(const QByteArray& why) {
  std::fprintf(stderr, "quorvane-cli: %s\nTry quorvane-cli --help\n", why.constData());
  return cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
  // Arguments are taken as the bytes given: names and passwords go to the server unchanged.
  QByteArrayList args;
  for (int i = 1; i < argc; ++i) args.append(QByteArray(argv[i]));
  QCoreApplication app(argc, argv);

  const cli::ParsedOptions parsed = cli::parseOptions(args);
  if (!parsed.error.isEmpty()) return usageError(parsed.error);
  const cli::CliOptions& options = parsed.options;
  if (options.help) {
    std::fputs(cli::usageText().constData(), stdout);
    return cli::kExitOk;
  }
  if (options.version) {
    std::fputs("quorvane-cli " QUORVANE_CLI_VERSION "\n", stdout);
    return cli::kExitOk;
  }
  if (options.simulate) return cli::runSimulation(*options.simulate, options.debug);
  if (options.copyUsers) return cli::copyUsers(*options.copyUsers);

  cli::ConnectionSettings base;
  if (!options.configFile.isEmpty()) {
    const QString file = QString::fromLocal8Bit(options.configFile);
    const int bot = options.bot.value_or(1);
    cli::BotConfig config = cli::readBotConfig(file, bot);
    // A password given on the command line wins: the keyring is not asked.
    if (config.error.isEmpty() && !options.settings.contains(cli::Setting::Password))
      config = cli::withKeyringPassword(config, file, bot);
    if (!config.error.isEmpty()) return usageError(config.error);
    base = config.settings;
  }
  cli::ConnectionSettings settings = cli::withOverrides(base, options.settings);
  settings.LogonTimeout = options.logonTimeout;
  if (const QByteArray missing = cli::missingForLogon(settings); !missing.isEmpty()) {
    return usageError("missing settings: " + missing);
  }

  QStringList scripts;
  for (const QByteArray& file : options.scripts) scripts.append(QString::fromLocal8Bit(file));
  cli::ConsoleHost host(settings,
                        {options.debug, options.stay, 0, options.sendQueue, options.reconnect, options.keepAlive,
                         options.keeper, options.sendTimeout, scripts, options.logonSpacing});
  QObject::connect(&host, &cli::ConsoleHost::finished, &app, &QCoreApplication::exit);
  cli::LeaveSignals leaveSignals;
  QObject::connect(&leaveSignals, &cli::LeaveSignals::leaveRequested, &host, [&host](int number) {
    const QByteArray why = QByteArray("leaving on ") + (number == SIGINT ? "SIGINT" : "SIGTERM");
    std::fprintf(stderr, "quorvane-cli: %s\n", why.constData());
    host.leave(why, cli::kLeaveGraceSeconds);
  });
  QObject::connect(&leaveSignals, &cli::LeaveSignals::hangupIgnored,
                   [] { std::fprintf(stderr, "quorvane-cli: SIGHUP ignored: there is nothing to reopen\n"); });
  host.start();
  return app.exec();
}

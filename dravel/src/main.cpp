// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/about_box.h"
#include "client/bot_scripts.h"
#include "client/mainfrm.h"
#include "client/translations.h"
#include "client/window_place.h"
#include "demo/demo_session.h"
#include "settings/config_location.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <cstdio>

#include <memory>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dravel"));
  QApplication::setDesktopFileName(QStringLiteral("dravel"));
  QApplication::setApplicationVersion(dravel::dravelVersion());
  QApplication::setWindowIcon(dravel::applicationIcon());
  dravel::installTranslations(app);

  QCommandLineParser options;
  options.setApplicationDescription(
      QCoreApplication::translate("main", "A chat client for the classic Battle.net chat service."));
  options.addHelpOption();
  options.addVersionOption();
  const QCommandLineOption demo(
      QStringLiteral("demo"),
      QCoreApplication::translate("main",
                                  "Show two bots in a lively channel on simulated servers inside the "
                                  "program: no account, no network, your Config.ini untouched."));
  const QCommandLineOption screenshot(
      QStringLiteral("screenshot"),
      QCoreApplication::translate("main",
                                  "With --demo: save a picture of the window to <file> once the "
                                  "channel is busy, then quit."),
      QStringLiteral("file"));
  const QCommandLineOption tab(QStringLiteral("tab"),
                               QCoreApplication::translate("main",
                                                           "With --demo: show the tab <name> beside the chat "
                                                           "(channel, friends or clan) once the viewed bot has it."),
                               QStringLiteral("name"));
  const QCommandLineOption config(
      QStringLiteral("config"),
      QCoreApplication::translate("main",
                                  "Use the settings file <file> instead of the usual Config.ini (it is "
                                  "created when missing), so that several setups can live side by "
                                  "side."),
      QStringLiteral("file"));
  const QCommandLineOption script(
      QStringLiteral("script"),
      QCoreApplication::translate("main",
                                  "With --demo: run the script <file> (repeat for more), for example "
                                  "examples/scripts/dice.js; Reload Scripts reads it afresh."),
      QStringLiteral("file"));
  options.addOption(demo);
  options.addOption(screenshot);
  options.addOption(tab);
  options.addOption(config);
  options.addOption(script);
  options.process(app);

  if (options.isSet(demo)) {
    QStringList scripts;
    for (const QString& name : options.values(script)) {
      const QFileInfo file(name);
      if (!file.isFile()) {
        std::fprintf(stderr, "dravel: cannot run \"%s\": %s\n", qPrintable(name),
                     file.exists() ? "it is not a file" : "there is no such file");
        return 2;
      }
      scripts.append(file.absoluteFilePath());
    }
    dravel::DemoSession session(scripts);
    session.window().show();
    if (options.isSet(tab) && !session.showTabWhenThere(options.value(tab))) {
      std::fprintf(stderr, "dravel: there is no tab \"%s\": channel, friends or clan\n",
                   qPrintable(options.value(tab)));
      return 2;
    }
    if (options.isSet(screenshot)) dravel::saveScreenshotWhenLively(session, options.value(screenshot));
    return app.exec();
  }
  if (options.isSet(screenshot) || options.isSet(tab)) options.showHelp(2);
  if (options.isSet(script)) {
    std::fprintf(stderr, "dravel: --script is for the demo; Dravel runs the scripts in %s\n",
                 qPrintable(QDir::toNativeSeparators(dravel::BotScripts::defaultFolder())));
    return 2;
  }

  QString settingsFile = dravel::ConfigFilePath();
  if (options.isSet(config)) {
    const QFileInfo file(options.value(config));
    if (file.fileName().isEmpty() || file.isDir() || !file.absoluteDir().exists()) {
      std::fprintf(stderr, "dravel: cannot use \"%s\" as the settings file: %s\n", qPrintable(options.value(config)),
                   file.fileName().isEmpty() || file.isDir() ? "it is a folder" : "its folder does not exist");
      return 2;
    }
    settingsFile = file.absoluteFilePath();
  }
  auto* window = new dravel::Mainfrm(settingsFile);
  window->setAttribute(Qt::WA_DeleteOnClose);  // the bots' components go with the window
  window->keepWindowPlace(dravel::defaultWindowPlaceFile());
  window->keepUsersDatabaseSetting(dravel::defaultWindowPlaceFile());
  window->show();
  return app.exec();
}

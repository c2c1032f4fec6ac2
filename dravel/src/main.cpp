#include "client/mainfrm.h"
#include "client/window_place.h"
#include "demo/demo_session.h"
#include "settings/config_location.h"

#include <QApplication>
#include <QCommandLineParser>

#include <memory>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Dravel"));
  QApplication::setDesktopFileName(QStringLiteral("dravel"));
  QApplication::setWindowIcon(dravel::applicationIcon());

  QCommandLineParser options;
  options.setApplicationDescription(QStringLiteral("A chat client for the classic Battle.net chat service."));
  options.addHelpOption();
  const QCommandLineOption demo(QStringLiteral("demo"),
                                QStringLiteral("Show two bots in a lively channel on simulated servers inside the "
                                               "program: no account, no network, your Config.ini untouched."));
  const QCommandLineOption screenshot(QStringLiteral("screenshot"),
                                      QStringLiteral("With --demo: save a picture of the window to <file> once the "
                                                     "channel is busy, then quit."),
                                      QStringLiteral("file"));
  options.addOption(demo);
  options.addOption(screenshot);
  options.process(app);

  if (options.isSet(demo)) {
    dravel::DemoSession session;
    session.window().show();
    if (options.isSet(screenshot)) dravel::saveScreenshotWhenLively(session, options.value(screenshot));
    return app.exec();
  }
  if (options.isSet(screenshot)) options.showHelp(2);

  auto* window = new dravel::Mainfrm(dravel::ConfigFilePath());
  window->setAttribute(Qt::WA_DeleteOnClose);  // the bots' components go with the window
  window->keepWindowPlace(dravel::defaultWindowPlaceFile());
  window->show();
  return app.exec();
}

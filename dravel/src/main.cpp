#include "client/mainfrm.h"
#include "settings/config_location.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  auto* window = new dravel::Mainfrm(dravel::ConfigFilePath());
  window->setAttribute(Qt::WA_DeleteOnClose);  // the bots' components go with the window
  window->show();
  return app.exec();
}

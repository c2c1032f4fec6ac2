#include <quorvane/quorvane.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  std::printf("quorvane-cli: a console host of the Quorvane connection component.\n"
              "Usage: quorvane-cli --help\n");
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include <quorvane/quorvane.h>

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  Quorvane component;
  const QByteArray hex = component.ToHex(QByteArray("\0\0\0\0\xff\n", 6));
  std::printf("%s\n", hex.constData());
  return hex.isEmpty() ? 1 : 0;
}

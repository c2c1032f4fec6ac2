// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

// A scratch folder with a Config.ini path in it; the file exists only once written.
struct TempIni {
  QTemporaryDir dir;
  QString path = dir.filePath(QStringLiteral("Config.ini"));

  void write(const QByteArray& bytes) const {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly)) f.write(bytes);
  }
  QByteArray read() const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
};

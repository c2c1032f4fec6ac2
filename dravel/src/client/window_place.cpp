// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/window_place.h"

#include "client/mainfrm.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>

namespace dravel {

namespace {

const QString kGeometry = QStringLiteral("Window/Geometry");

}  // namespace

QString defaultWindowPlaceFile() {
  return QDir(QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation))
      .filePath(QStringLiteral("window.ini"));
}

void Mainfrm::keepWindowPlace(const QString& file) {
  windowPlaceFile = file;
  const QByteArray geometry = QSettings(file, QSettings::IniFormat).value(kGeometry).toByteArray();
  // A place that does not fit the screens of today is brought onto one.
  if (!geometry.isEmpty()) restoreGeometry(geometry);
}

void Mainfrm::saveWindowPlace() const {
  if (windowPlaceFile.isEmpty()) return;
  QSettings place(windowPlaceFile, QSettings::IniFormat);
  place.setValue(kGeometry, saveGeometry());
}

}  // namespace dravel

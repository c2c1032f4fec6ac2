// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/config_location.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace dravel {

namespace {

const QString kFileName = QStringLiteral("Config.ini");

// Saving replaces the file through a new one beside it, so the folder itself
// must take new files; permission bits alone do not tell (root, ACLs, read-only mounts).
bool canCreateFilesIn(const QString& folder) {
  if (!QFileInfo(folder).isDir()) {
    return false;
  }
  QTemporaryFile probe(QDir(folder).filePath(QStringLiteral(".probe-XXXXXX")));
  return probe.open();
}

}  // namespace

QString ConfigFilePath(const QString& programFolder, const QString& userFolder) {
  if (canCreateFilesIn(programFolder)) {
    return QDir(programFolder).filePath(kFileName);
  }
  QDir().mkpath(userFolder);
  return QDir(userFolder).filePath(kFileName);
}

QString ConfigFilePath() {
  const QString user = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
  return ConfigFilePath(QCoreApplication::applicationDirPath(), QDir(user).filePath(QStringLiteral("Dravel")));
}

}  // namespace dravel

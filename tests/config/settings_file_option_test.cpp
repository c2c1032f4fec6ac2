// SPDX-License-Identifier: GPL-3.0-or-later
// dravel --config FILE: the window opens that settings file (created when
// missing) instead of the usual Config.ini; a file that cannot be one is a
// clear error before any window opens.

#include "kit/wait.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

TEST(SettingsFileOption, OpensThatFileInsteadOfTheUsualOne) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("ladder.ini"));
  QProcess dravel;
  dravel.start(QStringLiteral(DRAVEL_PATH), {QStringLiteral("--config"), file});
  ASSERT_TRUE(dravel.waitForStarted(10000));
  // Start-up writes bot 1's section into the file it opened.
  const bool written = waitUntil([&] { return QFile::exists(file) || dravel.state() == QProcess::NotRunning; }, 20000);
  dravel.kill();
  dravel.waitForFinished(5000);
  ASSERT_TRUE(written);
  QFile opened(file);
  ASSERT_TRUE(opened.open(QIODevice::ReadOnly)) << dravel.readAllStandardError().constData();
  EXPECT_TRUE(opened.readAll().startsWith("[1]"));
}

TEST(SettingsFileOption, AFileThatCannotBeOneIsAClearError) {
  QTemporaryDir dir;
  for (const QString& bad : {dir.filePath(QStringLiteral("missing/Config.ini")), dir.path()}) {
    QProcess dravel;
    dravel.start(QStringLiteral(DRAVEL_PATH), {QStringLiteral("--config"), bad});
    ASSERT_TRUE(dravel.waitForFinished(20000)) << bad.toStdString();
    EXPECT_EQ(dravel.exitCode(), 2) << bad.toStdString();
    EXPECT_TRUE(
        dravel.readAllStandardError().contains("dravel: cannot use \"" + bad.toUtf8() + "\" as the settings file"))
        << bad.toStdString();
  }
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/config_location.h"
#include "kit/printers.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

TEST(ConfigLocation, ProgramFolderWhenWritableElseTheUserFolder) {
  QTemporaryDir tmp;
  const QString program = tmp.filePath(QStringLiteral("program"));
  const QString user = tmp.filePath(QStringLiteral("user/Dravel"));
  ASSERT_TRUE(QDir().mkpath(program));

  EXPECT_EQ(dravel::ConfigFilePath(program, user), QDir(program).filePath(QStringLiteral("Config.ini")));
  EXPECT_FALSE(QFileInfo::exists(user));
  EXPECT_EQ(QDir(program).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());

  // A program folder that cannot take files (here: not a folder at all).
  const QString notAFolder = tmp.filePath(QStringLiteral("file"));
  QFile(notAFolder).open(QIODevice::WriteOnly);
  EXPECT_EQ(dravel::ConfigFilePath(notAFolder, user), QDir(user).filePath(QStringLiteral("Config.ini")));
  EXPECT_TRUE(QFileInfo(user).isDir());
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
// Options' About Dravel button names the release a bug report should quote,
// and the licence; the settings file is not touched.

#include "client/about_box.h"
#include "config/optionsfrm.h"
#include "kit/temp_ini.h"

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

namespace {

// Checks that dravelVersion is three dot-separated numbers, that Options' cmdabout button opens a
// visible aboutBox whose text starts with that version and names the licence, and that closing the
// box leaves Options open and the settings file untouched.
TEST(AboutBox, OptionsOpensItWithTheVersionAndTheLicence) {
  // A version such as 1.2.3 matches; 1.2 or 1.2.3-rc does not.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$")).match(dravel::dravelVersion()).hasMatch())
      << dravel::dravelVersion().toStdString();
  TempIni t;
  dravel::INIFile ini;
  ini.FileName = t.path;
  dravel::optionsfrm dlg(ini, 1);
  dlg.show();
  auto* about = dlg.findChild<QPushButton*>(QStringLiteral("cmdabout"));
  ASSERT_NE(about, nullptr);
  QTest::mouseClick(about, Qt::LeftButton);

  auto* box = dlg.findChild<QMessageBox*>(QStringLiteral("aboutBox"));
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(box->isVisible());
  EXPECT_TRUE(box->text().startsWith(QStringLiteral("Dravel ") + dravel::dravelVersion() + QLatin1Char('\n')))
      << box->text().toStdString();
  EXPECT_TRUE(box->text().contains(QStringLiteral("GNU General Public License, version 3 or later")));
  box->close();
  EXPECT_TRUE(dlg.isVisible()) << "the About box closed the Options dialog";
  // An empty read means the temporary ini was never written while the box was open.
  EXPECT_TRUE(t.read().isEmpty()) << "opening About wrote the settings file";
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "tools/profilefrm.h"

#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using dravel::profilefrm;

namespace {

const QString kSex = QStringLiteral("profile\\sex");
const QString kLocation = QStringLiteral("profile\\location");
const QString kDescription = QStringLiteral("profile\\description");

QString text(const profilefrm* dlg, const char* box) {
  return dlg->findChild<QPlainTextEdit*>(QLatin1String(box))->toPlainText();
}

bool readOnly(const profilefrm* dlg, const char* box) {
  return dlg->findChild<QPlainTextEdit*>(QLatin1String(box))->isReadOnly();
}

void click(profilefrm* dlg, const char* button) {
  QTest::mouseClick(dlg->findChild<QPushButton*>(QLatin1String(button)), Qt::LeftButton);
}

// The three answers in the order they were asked for, from the component at `index`.
void answer(profilefrm* dlg, const QString& profileUser, const QString& myName, qint16 index) {
  dlg->KeyReturn(kSex, QStringLiteral("yes"), profileUser, myName, index);
  dlg->KeyReturn(QStringLiteral("System\\Account Created"), QStringLiteral("x"), profileUser, myName, index);
  dlg->KeyReturn(kLocation, QStringLiteral("Here"), profileUser, myName, index);
  EXPECT_FALSE(dlg->isVisible());
  dlg->KeyReturn(kDescription, QStringLiteral("line one\r\nline two"), profileUser, myName, index);
}

TEST(ProfileDialog, AnotherAccountsProfileIsReadOnly) {
  auto* dlg = new profilefrm;
  answer(dlg, QStringLiteral("Someone"), QStringLiteral("Me"), 2);
  EXPECT_TRUE(dlg->isVisible());
  EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Profile"));
  EXPECT_EQ(text(dlg, "txtuser"), QStringLiteral("Someone"));
  EXPECT_EQ(text(dlg, "txtgender"), QStringLiteral("yes"));
  EXPECT_EQ(text(dlg, "txtloc"), QStringLiteral("Here"));
  EXPECT_EQ(text(dlg, "txtdesc"), QStringLiteral("line one\nline two"));
  EXPECT_EQ(dlg->AccountName, QStringLiteral("Someone"));
  EXPECT_FALSE(dlg->editable());
  EXPECT_FALSE(dlg->findChild<QPushButton*>(QStringLiteral("cmdset"))->isEnabled());
  for (const char* box : {"txtuser", "txtgender", "txtloc", "txtdesc"}) {
    EXPECT_TRUE(readOnly(dlg, box)) << box;
  }
  EXPECT_EQ(dlg->BotID, 0);

  QSignalSpy writes(dlg, &profilefrm::WriteKey);
  QPointer<profilefrm> alive(dlg);
  click(dlg, "cmdok");
  EXPECT_EQ(writes.count(), 0);
  EXPECT_FALSE(dlg->isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST(ProfileDialog, OwnAccountInAnotherCaseIsEditableAndSetWritesThreeKeysInOrder) {
  auto* dlg = new profilefrm;
  answer(dlg, QStringLiteral("MYBOT"), QStringLiteral("MyBot"), 2);
  EXPECT_TRUE(dlg->editable());
  EXPECT_EQ(dlg->BotID, 2);
  for (const char* box : {"txtgender", "txtloc", "txtdesc"}) {
    EXPECT_FALSE(readOnly(dlg, box)) << box;
  }
  EXPECT_TRUE(readOnly(dlg, "txtuser"));

  auto* desc = dlg->findChild<QPlainTextEdit*>(QStringLiteral("txtdesc"));
  desc->moveCursor(QTextCursor::End);
  QTest::keyClicks(desc, QStringLiteral("!"));
  QTest::keyClick(desc, Qt::Key_Return);
  QTest::keyClicks(desc, QStringLiteral("three"));

  QSignalSpy writes(dlg, &profilefrm::WriteKey);
  QPointer<profilefrm> alive(dlg);
  click(dlg, "cmdset");
  ASSERT_EQ(writes.count(), 3);
  const QString expected[][2] = {{kSex, QStringLiteral("yes")},
                                 {kLocation, QStringLiteral("Here")},
                                 {kDescription, QStringLiteral("line one\r\nline two!\r\nthree")}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(writes[i][0].value<qint16>(), 2);
    EXPECT_EQ(writes[i][1].toString(), QStringLiteral("MYBOT"));
    EXPECT_EQ(writes[i][2].toString(), expected[i][0]);
    EXPECT_EQ(writes[i][3].toString(), expected[i][1]);
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(alive.isNull());
}

TEST(ProfileDialog, ValuesShownSafelyGoBackAsTheyCameUnlessEdited) {
  // Shown without the override, the location on one line; what Set writes is
  // what the server holds, except in the box the user changed.
  const QString sex = QStringLiteral("\u202Eelam");
  const QString location = QStringLiteral("Paris\r\nFrance");
  const QString description = QStringLiteral("one\rtwo\u202E");
  auto* dlg = new profilefrm;
  dlg->KeyReturn(kSex, sex, QStringLiteral("me"), QStringLiteral("me"), 0);
  dlg->KeyReturn(kLocation, location, QStringLiteral("me"), QStringLiteral("me"), 0);
  dlg->KeyReturn(kDescription, description, QStringLiteral("me"), QStringLiteral("me"), 0);
  ASSERT_TRUE(dlg->editable());
  EXPECT_EQ(text(dlg, "txtgender"), QStringLiteral("elam"));
  EXPECT_EQ(text(dlg, "txtloc"), QStringLiteral("Paris\u21B5France"));
  EXPECT_EQ(text(dlg, "txtdesc"), QStringLiteral("one\ntwo"));

  auto* loc = dlg->findChild<QPlainTextEdit*>(QStringLiteral("txtloc"));
  loc->setPlainText(QStringLiteral("Lyon\nFrance"));
  QSignalSpy writes(dlg, &profilefrm::WriteKey);
  click(dlg, "cmdset");
  ASSERT_EQ(writes.count(), 3);
  EXPECT_EQ(writes[0][3].toString(), sex);
  EXPECT_EQ(writes[1][3].toString(), QStringLiteral("Lyon\r\nFrance"));
  EXPECT_EQ(writes[2][3].toString(), description);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(ProfileDialog, ServerTextIsNeverMarkup) {
  profilefrm dlg;
  dlg.KeyReturn(kDescription, QStringLiteral("<b>bold</b> <img src=\"http://x/\">"), QStringLiteral("a"), QString(), 0);
  EXPECT_EQ(text(&dlg, "txtdesc"), QStringLiteral("<b>bold</b> <img src=\"http://x/\">"));
  dlg.hide();
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include "wire/product_codes.h"

#include <quorvane/message_box.h>

#include <gtest/gtest.h>

#include <QStringList>

using namespace quorvane;

namespace {

struct BoxSpy {
  QStringList shown;
  BoxSpy() {
    setMessageBoxHook([this](const QString& text, const QString& title) { shown.append(title + ": " + text); });
  }
  ~BoxSpy() { setMessageBoxHook({}); }
};

TEST(ProductCodes, KnownProducts) {
  const struct {
    const char* code;
    qint32 verbyte;
    qint32 bnls;
  } rows[] = {{"RATS", 0xC5, 1}, {"PXES", 197, 2}, {"NB2W", 0x4F, 3}, {"VD2D", 9, 4}, {"PX2D", 9, 5}, {"3RAW", 3, 7}};
  BoxSpy spy;
  for (const auto& row : rows) {
    EXPECT_EQ(getverbyte(row.code), row.verbyte) << row.code;
    EXPECT_EQ(getbnlsbyte(row.code), row.bnls) << row.code;
  }
  EXPECT_TRUE(spy.shown.isEmpty());
}

TEST(ProductCodes, UnknownProductShowsInvalidVersionOncePerLookup) {
  for (const char* code : {"RTSJ", "", "px2d", "TAHC", "RATS "}) {
    BoxSpy spy;
    EXPECT_EQ(getverbyte(code), 0) << code;
    EXPECT_EQ(getbnlsbyte(code), 0) << code;
    EXPECT_EQ(spy.shown, (QStringList{"Error: Invalid Version", "Error: Invalid Version"})) << code;
  }
}

}  // namespace

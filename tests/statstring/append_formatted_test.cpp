// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "statstring/append_formatted.h"
#include "statstring/append_text.h"

#include <gtest/gtest.h>

using namespace quorvane;

namespace {

struct FormatCase {
  const char* templ;
  std::initializer_list<FormatValue> values;
  QByteArray expected;
};

TEST(AppendFormatted, FillsPlaceholdersInOrder) {
  const FormatCase cases[] = {
      {"no placeholders", {"x"}, "no placeholders"},
      {"a%sb", {}, "a%sb"},
      {"%s-%s", {"x", "y"}, "x-y"},
      {"%S-%s", {"x", "y"}, "x-y"},
      {"%s and %S", {"x"}, "x and %s"},
      {"%s", {"a", "b"}, "a"},
      {"[%s]", {""}, "[]"},
      {"%s of %s", {42, qint64{-7}}, "42 of -7"},
      {"%%s", {"x"}, "%x"},
      {"%s", {"%S"}, "%S"},
      // A value's own "%s" is the first one left, so the next value lands inside it.
      {"%s %s", {"a%sb", "c"}, "acb %s"},
      {"(%s, %s)", {"%s%s", "1", "2", "3"}, "(12, 3)"},
      {"%s%s%s%s%s%s%s%s%s", {1, 2, 3, 4, 5, 6, 7, 8, 9}, "12345678%s"},
  };
  for (const FormatCase& c : cases) {
    QByteArray out;
    AppendFormatted(out, c.templ, c.values);
    EXPECT_EQ(out, c.expected) << c.templ;
  }
}

TEST(AppendFormatted, AppendsToWhatIsThere) {
  QByteArray out = "lead ";
  AppendFormatted(out, "%s.", {"x"});
  AppendText(out, " tail");
  AppendText(out, QByteArray("\0z", 2));
  EXPECT_EQ(out, QByteArray("lead x. tail\0z", 14));
}

}  // namespace

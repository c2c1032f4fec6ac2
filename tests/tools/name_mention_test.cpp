// SPDX-License-Identifier: GPL-3.0-or-later
// A bot's name said in a line: a word of its own, in any case, and never just
// after '*'. The pattern the window used to compile for every line is kept
// here as the oracle for ASCII text; beyond ASCII the search counts letters
// and digits of every script as word characters, where the pattern knew only
// ASCII ones.

#include "tools/name_mention.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

bool byPattern(const QString& text, const QString& name) {
  if (name.isEmpty()) return false;
  const QRegularExpression word(QStringLiteral("(^|[^\\w*])%1($|[^\\w])").arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
  return word.match(text).hasMatch();
}

TEST(NameMention, SaysTheNameOnlyAsAWordOfItsOwn) {
  struct Case {
    const char16_t* text;
    const char16_t* name;
    bool said;
    bool asThePattern = true;
  };
  const Case cases[] = {
      {u"hey me, are you there?", u"Me", true},
      {u"waves at ME", u"me", true},
      {u"me", u"me", true},
      {u"lumen and meme say nothing", u"me", false},
      {u"nobody said mine", u"me", false},
      {u"*me is my character's account", u"me", false},
      {u"**me and then me", u"me", true},  // the second one counts
      {u"me_too", u"me", false},
      {u"me2", u"me", false},
      {u"(me)", u"me", true},
      {u"über-Rowan says hi", u"rowan", true},
      {u"éRowan", u"rowan", false, false},           // a letter beyond ASCII is a word character too
      {u"Rowan\U0001D400", u"rowan", false, false},  // and one beyond the basic plane
      {u"Rowan\U0001F600", u"rowan", true},          // an emoji is not
      {u"[Rowan]", u"[Rowan]", true},                // a name with signs in it, matched as typed
      {u"x[Rowan]y", u"[Rowan]", false},             // still not inside a word
      {u"", u"me", false},
      {u"anything", u"", false},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromUtf16(c.text), name = QString::fromUtf16(c.name);
    EXPECT_EQ(dravel::mentionsName(text, name), c.said) << text.toStdString() << " / " << name.toStdString();
    if (c.asThePattern) {
      EXPECT_EQ(dravel::mentionsName(text, name), byPattern(text, name)) << text.toStdString();
    }
  }
}

}  // namespace

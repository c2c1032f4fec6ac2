// SPDX-License-Identifier: GPL-3.0-or-later
#include "kit/printers.h"
#include "simulation/channel_life.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace simulation;

namespace {

TEST(ChannelLife, EveryProductAndEveryKindOfEventWithinAFewMinutes) {
  ChannelLife life(7);
  QSet<QByteArray> products;
  for (const SimUser& u : life.present()) products << u.statstring.left(4);
  EXPECT_GE(life.present().size(), 8);
  EXPECT_EQ(products,
            (QSet<QByteArray>{"PXES", "TAHC", "RATS", "3RAW", "PX2D", "NB2W", "VD2D", "LTRD", "RTSJ", "RHSS"}));

  QSet<quint32> kinds;
  for (int i = 0; i < 400; ++i) {
    const Happening h = life.next();
    kinds << h.eventId;
    EXPECT_FALSE(h.user.name.isEmpty()) << i;
    EXPECT_EQ(h.toOneBot, h.eventId == event::Whisper) << i;
    EXPECT_EQ(life.isPresent(h.user.name), h.eventId != event::Leave) << h.user.name.toStdString();
  }
  EXPECT_EQ(kinds, (QSet<quint32>{event::Join, event::Leave, event::Flags, event::Whisper, event::Emote, event::Talk}));
  EXPECT_GE(life.present().size(), 8) << "the channel stays busy";
}

TEST(ChannelLife, AnswersAndProfiles) {
  ChannelLife life(1);
  EXPECT_FALSE(life.answerTo("Rowan", "nobody named here"));
  const std::optional<Happening> said = life.answerTo("Rowan", "hi brisa!");
  ASSERT_TRUE(said);
  EXPECT_EQ(said->user.name, "Brisa");
  EXPECT_EQ(said->eventId, event::Talk);
  EXPECT_TRUE(said->text.contains("Rowan"));
  const std::optional<Happening> whispered = life.answerTo("Rowan", "psst", "aldric");
  ASSERT_TRUE(whispered);
  EXPECT_EQ(whispered->eventId, event::Whisper);
  EXPECT_TRUE(whispered->toOneBot);

  const QList<QByteArray> keys = {"profile\\sex", "profile\\location", "profile\\description"};
  EXPECT_EQ(life.profile("BRISA", keys).value(1), "Northfield");
  EXPECT_EQ(life.profile("Rowan", keys), (QList<QByteArray>{{}, {}, {}})) << "a bot's own profile starts empty";
  life.writeProfile("Rowan", {"Profile\\Location"}, {"Harbor"});
  EXPECT_EQ(life.profile("rowan", keys), (QList<QByteArray>{{}, "Harbor", {}}));
}

}  // namespace

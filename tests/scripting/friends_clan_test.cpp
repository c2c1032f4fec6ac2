// SPDX-License-Identifier: GPL-3.0-or-later
// Friends and the clan as scripts see them, against the simulated servers:
// every change an event with the friend or member whole, the calls reaching
// the server, the lists there for a script loaded at any time, and calls
// with the wrong things refused with an error.

#include "scripted_bots.h"

#include "scripting/bot_watch.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <string>

using namespace scripting_test;

namespace {

// Prints Warden's friends and clan events and every invitation as "BOT EVENT
// JSON" (within the 20 lines a second a script may print), and carries out
// "BOT|call|arg|..." said in the channel as bot.call(arg, ...) (digits as numbers).
constexpr char kWatcher[] = R"(
  for (const e of ['friend', 'clanMember', 'clanMotd', 'clanInvitation']) {
    on(e, (bot, x) => {
      if (bot.name === 'Warden' || e === 'clanInvitation')
        print(bot.name + ' ' + e + ' ' + (typeof x === 'string' ? x : JSON.stringify(x)));
    });
  }
  on('talk', (bot, user, text) => {
    const [who, call, ...args] = text.split('|');
    if (who !== bot.name) return;
    try { bot[call](...args.map(a => /^[0-9]+$/.test(a) ? Number(a) : a)); } catch (e) { print(bot.name + ' ' + e.message); }
  });
  on('clanInvitation', (bot, invitation) => bot.answerClanInvitation(invitation.id, true));
)";

// The clan SwZ: Chief its chieftain, Warden a grunt, Wanderer (never a bot) a
// peon; and Warden's friend Roamer (never a bot either).
void foundClan(simulation::SimServer& server) {
  simulation::FriendsAndClans& social = server.friendsAndClans();
  social.addClan("SwZ", "Sub War Zone", "Chief", "war tonight");
  social.addMember("SwZ", "Warden", 2);
  social.addMember("SwZ", "Wanderer", 1);
  social.addFriend("Warden", "Roamer");
}

// Whether a line "BOT EVENT {json}" was printed whose object holds every field of `fields`.
bool printedWith(const ScriptedBots& bots, const QString& prefix, const QJsonObject& fields) {
  for (const QString& line : bots.printed()) {
    if (!line.startsWith(prefix + u' ')) continue;
    const QJsonObject object = QJsonDocument::fromJson(line.mid(prefix.size() + 1).toUtf8()).object();
    bool all = true;
    for (auto it = fields.begin(); it != fields.end(); ++it) all = all && object.value(it.key()) == it.value();
    if (all) return true;
  }
  return false;
}

QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

TEST(FriendsAndClan, EachChangeReachesScriptsWithTheFriendOrMemberWhole) {
  ScriptedBots bots;
  foundClan(bots.server);
  ASSERT_EQ(bots.load({bots.write("watch.js", kWatcher)}), 1);
  Quorvane& warden = bots.addBot(1, "Warden", "Keep");
  const auto say = [&](const QByteArray& line) { return [&bots, line] { bots.server.userTalks("Keep", "Op", line); }; };

  struct Step {
    const char* what;
    std::function<void()> act;
    QString prefix;
    QJsonObject fields;
  };
  const Step steps[] = {
      {"the friends list at logon", [] {}, "Warden friend",
       json(R"({"account":"Roamer","entry":0,"kind":"listed","location":"offline","locationId":0,
                "locationName":"","product":"","status":"","statusBits":0})")},
      {"the roster at logon", [] {}, "Warden clanMember",
       json(R"({"kind":"listed","location":"","name":"Wanderer","oldRank":-1,"oldStatus":-1,"rank":1,
                "rankWord":"peon","status":0,"statusWord":"offline"})")},
      {"the message of the day at logon", [] {}, "Warden clanMotd war tonight", {}},
      {"a friend comes online",
       [&] {
         bots.server.setPresence("Roamer", {true, 2, "Lobby", "PX3W"});
         warden.setFriendUpdateInterval(1);
       },
       "Warden friend", json(R"({"account":"Roamer","entry":0,"kind":"update","location":"in chat","locationId":2,
                "locationName":"Lobby","product":"W3XP","status":"","statusBits":0})")},
      {"a member comes online",
       [&] {
         warden.setFriendUpdateInterval(0);
         bots.server.setPresence("Wanderer", {true, 2, "Lobby", "3RAW"});
       },
       "Warden clanMember",
       json(R"({"kind":"update","location":"Lobby","name":"Wanderer","oldRank":1,"oldStatus":0,"rank":1,
                "rankWord":"peon","status":1,"statusWord":"online"})")},
      {"another bot of the clan logs on", [&] { bots.addBot(2, "Chief", "Keep"); }, "Warden clanMember",
       json(R"({"kind":"update","name":"Chief","oldStatus":0,"status":1,"rank":4})")},
      {"the chieftain makes the bot a shaman", say("Chief|setClanRank|Warden|3"), "Warden clanMember",
       json(R"({"kind":"rank","name":"Warden","rank":3,"rankWord":"shaman","oldRank":2,"changedBy":"Chief"})")},
      {"the chieftain removes a member", say("Chief|removeClanMember|Wanderer"), "Warden clanMember",
       json(R"({"kind":"removed","name":"Wanderer","rank":1,"status":1,"location":"Lobby"})")},
      {"an invitation reaches a bot outside the clan",
       [&] {
         bots.addBot(3, "Outsider", "Keep");
         bots.server.userTalks("Keep", "Op", "Chief|inviteToClan|Outsider");
       },
       "Outsider clanInvitation",
       json(R"({"tag":"SwZ","clanName":"Sub War Zone","inviter":"Chief","founding":false,"invited":[]})")},
      {"a friend added", say("Warden|addFriend|Pal"), "Warden friend",
       json(R"({"account":"Pal","entry":1,"kind":"added","location":"offline"})")},
      {"a friend promoted", say("Warden|promoteFriend|Pal"), "Warden friend",
       json(R"({"account":"Pal","entry":0,"oldEntry":1,"kind":"moved"})")},
      {"a friend removed, as last known", say("Warden|removeFriend|Roamer"), "Warden friend",
       json(R"({"account":"Roamer","entry":1,"kind":"removed","location":"in chat","locationName":"Lobby"})")},
      {"the shaman sets the message of the day",
       say("Warden|setClanMotd|raid at nine"),
       "Warden clanMotd raid at nine",
       {}},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_TRUE(waitUntil([&] {
      return step.fields.isEmpty() ? bots.printed().contains(step.prefix) : printedWith(bots, step.prefix, step.fields);
    })) << step.what
        << "\n"
        << bots.printed().join('\n').toStdString();
  }
  // What the calls did, as the server keeps it.
  const simulation::FriendsAndClans& social = bots.server.friendsAndClans();
  EXPECT_EQ(social.rankOf("Warden"), 3);
  EXPECT_EQ(social.clanOf("Wanderer"), "");
  EXPECT_TRUE(waitUntil([&] { return social.clanOf("Outsider") == "SwZ"; }));
  EXPECT_TRUE(bots.problems().isEmpty()) << bots.problems().join('\n').toStdString();
}

// What a script loaded late sees: the lists as the events left them, from the
// host that kept them, and from a host made after the bot logged on (as
// Dravel makes it at the first script), which asks for them then.
TEST(FriendsAndClan, AScriptLoadedLaterSeesTheListsAsTheyAre) {
  constexpr char kLists[] = R"(
    on('talk', (bot) => {
      print(JSON.stringify(bot.friends().map(f => f.account + ' ' + f.location)));
      print(JSON.stringify(bot.clanMembers().map(m => m.name + ' ' + m.rankWord + ' ' + m.statusWord)));
      print(JSON.stringify(bot.clan));
    });
  )";
  const QStringList expected{R"(["Roamer offline"])",
                             R"(["Chief chieftain offline","Warden grunt online","Wanderer peon online"])",
                             R"({"motd":"war tonight","rank":2,"rankWord":"grunt","tag":"SwZ"})"};

  ScriptedBots bots;
  foundClan(bots.server);
  Quorvane& warden = bots.addBot(1, "Warden", "Keep");
  scripting::BotWatch watch(warden);
  bots.server.setPresence("Wanderer", {true, 2, "Lobby", "3RAW"});
  ASSERT_TRUE(waitUntil([&] {
    const scripting::ClanMember* m = watch.state().findMember("Wanderer");
    return m && m->status == 1;
  }));
  ASSERT_EQ(bots.load({bots.write("lists.js", kLists)}), 1);
  bots.server.userTalks("Keep", "Op", "lists?");
  ASSERT_TRUE(waitUntil([&] { return bots.printed().size() >= 3; }));
  EXPECT_EQ(bots.printed(), expected);

  // A bot only watched until now, whose lists nobody asked for: its host asks,
  // and the script sees the answer.
  bots.messages.clear();
  bots.startHost();
  // What Dravel's watch knows of it from the logon: its name and its clan.
  scripting::BotState watched;
  watched.name = "Warden";
  watched.channel = "Keep";
  watched.clanTag = "SwZ";
  watched.clanRank = 2;
  watched.clanRankWord = "grunt";
  scripting::BotWatch fresh(warden);
  bots.host->addBot(1, warden, watched);
  ASSERT_TRUE(waitUntil([&] { return fresh.state().friends.size() == 1 && fresh.state().clanMembers.size() == 3; }));
  ASSERT_EQ(bots.load({bots.write("lists.js", kLists)}), 1);
  bots.server.userTalks("Keep", "Op", "lists?");
  ASSERT_TRUE(waitUntil([&] { return bots.printed().size() >= 3; }));
  EXPECT_EQ(bots.printed(), expected);
}

// The example greets a member who comes online, once: not again as the member
// moves, again after going offline and coming back.
TEST(FriendsAndClan, TheClanGreeterGreetsOncePerComingOnline) {
  ScriptedBots bots;
  foundClan(bots.server);
  bots.addBot(1, "Warden", "Keep");
  const QString greeter = QDir(QStringLiteral(QUORVANE_SOURCE_DIR)).filePath("examples/scripts/clan_greeter.js");
  ASSERT_EQ(bots.load({greeter, bots.write("moves.js", R"(
    on('clanMember', (bot, m) => print(m.kind + ' ' + m.name + ' ' + m.statusWord + ' ' + m.location));
  )")}),
            2);
  const QByteArray greeting = "Welcome online, peon Wanderer!";
  const auto greetings = [&] { return bots.said().count(greeting); };
  ASSERT_TRUE(bots.prints("listed Wanderer offline "));

  bots.server.setPresence("Wanderer", {true, 2, "Lobby", "3RAW"});
  ASSERT_TRUE(bots.sends(greeting));
  bots.server.setPresence("Wanderer", {true, 3, "ladder night", "3RAW"});
  ASSERT_TRUE(bots.prints("update Wanderer online ladder night"));
  bots.server.setPresence("Wanderer", {});
  ASSERT_TRUE(bots.prints("update Wanderer offline "));
  EXPECT_EQ(greetings(), 1);
  bots.server.setPresence("Wanderer", {true, 2, "Lobby", "3RAW"});
  ASSERT_TRUE(waitUntil([&] { return greetings() >= 2; }));
  bots.server.setPresence("Wanderer", {true, 2, "Keep", "3RAW"});
  ASSERT_TRUE(bots.prints("update Wanderer online Keep"));
  EXPECT_EQ(greetings(), 2);
}

// Scripts are untrusted: each wrong call throws an error the script sees, and
// nothing of it leaves the bot.
TEST(FriendsAndClan, CallsWithTheWrongThingsThrowAndSendNothing) {
  ScriptedBots bots;
  bots.addBot(1, "Warden", "Keep");
  const std::pair<const char*, std::string> cases[] = {
      {"bot.addFriend('two words')", R"(bot.addFriend: "two words" is no user name)"},
      {"bot.removeFriend(undefined)", R"(bot.removeFriend: "" is no user name)"},
      {"bot.promoteFriend('x'.repeat(1e6))", "bot.promoteFriend: \"" + std::string(64, 'x') + "\" is no user name"},
      {"bot.inviteToClan({ toString() { throw new Error('boom'); } })", "boom"},
      {"bot.removeClanMember('a\\nb')", "bot.removeClanMember: \"a\nb\" is no user name"},
      {"bot.setClanMotd('x'.repeat(1e6))",
       "bot.setClanMotd: a message of the day has at most 2000 characters; not sent"},
      {"bot.setClanMotd('one\\ntwo')",
       "bot.setClanMotd takes one line: no line breaks, no control characters; not sent"},
      {"bot.setClanRank('Bob', '3')", "bot.setClanRank: the rank must be a number"},
      {"bot.setClanRank('Bob', 5)", "bot.setClanRank: a rank is a whole number from 0 (initiate) to 4 (chieftain)"},
      {"bot.setClanRank('Bob', 2.5)", "bot.setClanRank: a rank is a whole number from 0 (initiate) to 4 (chieftain)"},
      {"bot.setClanRank('Bob', NaN)", "bot.setClanRank: a rank is a whole number from 0 (initiate) to 4 (chieftain)"},
      {"bot.setClanRank('', 1)", R"(bot.setClanRank: "" is no user name)"},
      {"bot.answerClanInvitation('1', true)", "bot.answerClanInvitation: the id must be a number"},
      {"bot.answerClanInvitation(1, 'yes')", "bot.answerClanInvitation: accept must be true or false"},
      {"bot.answerClanInvitation(1e12, false)", "bot.answerClanInvitation: the id is the invitation event's id"},
      {"bot.answerClanInvitation(Infinity, false)", "bot.answerClanInvitation: the id is the invitation event's id"},
  };
  QByteArray source = "on('talk', (bot) => {\n";
  QStringList expected;
  for (const auto& [call, error] : cases) {
    source += QByteArray("  try { ") + call + "; print('sent'); } catch (e) { print(e.message); }\n";
    expected.append(QString::fromStdString(error));
  }
  source += "  bot.say('done');\n});\n";
  ASSERT_EQ(bots.load({bots.write("wrong.js", source)}), 1);
  bots.server.userTalks("Keep", "Op", "go");
  ASSERT_TRUE(bots.sends("done"));
  EXPECT_EQ(bots.printed(), expected);
  QByteArrayList said = bots.said();
  said.removeFirst();  // the bot's own /join
  EXPECT_EQ(said, QByteArrayList{"done"});
  EXPECT_TRUE(bots.bots[1].component->Connected());
}

}  // namespace

namespace {

QString accounts(const scripting::BotState& s) {
  QStringList list;
  for (const scripting::Friend& f : s.friends) list.append(f.account + u':' + f.location);
  return list.join(u' ');
}

QString members(const scripting::BotState& s) {
  QStringList list;
  for (const scripting::ClanMember& m : s.clanMembers) list.append(m.name + u':' + QString::number(m.status));
  return list.join(u' ');
}

// The lists as a watch (and a script host) keeps them, step by step from the
// component's events: entries where the server puts them, a stale entry
// number found by the account, an entry beyond the list ignored, and
// everything forgotten at a disconnection.
TEST(FriendsAndClan, TheListsFollowTheServersChanges) {
  Quorvane q;
  scripting::BotWatch watch(q);
  const auto listed = [&](qint32 entry, const QByteArray& account) {
    emit q.FriendListed(entry, account, "offline", "", "", "", 0, 0);
  };
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* friends;
    const char* members;
  };
  const Step steps[] = {
      {"a list of three",
       [&] {
         emit q.FriendsList(3);
         listed(0, "Ann");
         listed(1, "Bo");
         listed(2, "Cy");
       },
       "Ann:offline Bo:offline Cy:offline", ""},
      {"an entry beyond the list", [&] { emit q.FriendUpdate(7, "", "in chat", "", "W3XP", "Lobby", 2, 0); },
       "Ann:offline Bo:offline Cy:offline", ""},
      {"an update", [&] { emit q.FriendUpdate(1, "Bo", "in chat", "", "W3XP", "Lobby", 2, 0); },
       "Ann:offline Bo:in chat Cy:offline", ""},
      {"the last moved first", [&] { emit q.FriendMoved(2, 0, "Cy"); }, "Cy:offline Ann:offline Bo:in chat", ""},
      {"one removed", [&] { emit q.FriendRemoved(1, "Ann"); }, "Cy:offline Bo:in chat", ""},
      {"a stale entry, found by the account", [&] { emit q.FriendRemoved(0, "bo"); }, "Cy:offline", ""},
      {"one added", [&] { emit q.FriendAdded(1, "Di", "offline", "", "", "", 0, 0); }, "Cy:offline Di:offline", ""},
      {"a roster",
       [&] {
         emit q.ClanInfo("SwZ", 2, "grunt");
         emit q.ClanMemberList(1, 2);
         emit q.ClanMember("Xu", 4, "chieftain", 0, "offline", "");
         emit q.ClanMember("Yo", 1, "peon", 1, "online", "Lobby");
       },
       "Cy:offline Di:offline", "Xu:0 Yo:1"},
      {"a member comes online, named in another case",
       [&] { emit q.ClanMemberUpdate("XU", 4, "chieftain", 1, "online", "Lobby"); }, "Cy:offline Di:offline",
       "XU:1 Yo:1"},
      {"a new member", [&] { emit q.ClanMemberUpdate("Zed", 0, "initiate", 1, "online", ""); }, "Cy:offline Di:offline",
       "XU:1 Yo:1 Zed:1"},
      {"a member removed", [&] { emit q.ClanMemberRemoved("yo"); }, "Cy:offline Di:offline", "XU:1 Zed:1"},
      {"a new roster replaces the old", [&] { emit q.ClanMemberList(2, 0); }, "Cy:offline Di:offline", ""},
      {"an empty friends list replaces the old", [&] { emit q.FriendsList(0); }, "", ""},
  };
  for (const Step& step : steps) {
    step.act();
    EXPECT_EQ(accounts(watch.state()), QString::fromUtf8(step.friends)) << step.what;
    EXPECT_EQ(members(watch.state()), QString::fromUtf8(step.members)) << step.what;
  }
  EXPECT_EQ(watch.state().clanTag, "SwZ");
  emit q.ClanRankChanged(2, 3, "shaman", "XU");
  EXPECT_EQ(watch.state().clanRank, 3);
  EXPECT_EQ(watch.state().clanRankWord, "shaman");
  listed(0, "Ann");
  emit q.BnetDisconnected();
  EXPECT_TRUE(watch.state().friends.empty());
  EXPECT_TRUE(watch.state().clanTag.isEmpty());
}

}  // namespace

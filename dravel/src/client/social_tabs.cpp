// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/social_tabs.h"

#include "client/clan_model.h"
#include "client/colours.h"
#include "client/friends_model.h"
#include "client/image_list.h"
#include "client/mainfrm.h"
#include "client/user_list_delegate.h"
#include "settings/text_decoding.h"
#include "tools/display_text.h"

#include <quorvane/quorvane.h>

#include <QInputDialog>
#include <QLabel>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>

#include <algorithm>

namespace dravel {

namespace {

// The arguments come in the signal's order but build the Friend in its field order: account, id,
// location, location name, status, product. The product stays as bytes.
Friend friendOf(const QByteArray& Account, const QByteArray& Location, const QByteArray& Status,
                const QByteArray& Product, const QByteArray& LocationName, qint32 LocationId) {
  return {decodeText(Account), LocationId, decodeText(Location), decodeText(LocationName), decodeText(Status), Product};
}

// A non-zero status counts as online. The product is left empty for withProduct() to fill.
ClanMember memberOf(const QByteArray& Username, qint32 Rank, qint32 Status, const QByteArray& Location) {
  return {decodeText(Username), Rank, Status != 0, decodeText(Location), {}};
}

// Created hidden and owned by the window; showPageControls() shows the list when its tab is
// current.
QListView* listView(const char* name, const QString& spoken, const QString& description, Mainfrm& w) {
  auto* view = new QListView(&w);
  view->setObjectName(QLatin1String(name));
  view->setIconSize(ImageList::kSize);
  view->setItemDelegate(new UserListDelegate(view));
  view->setFont(w.lstusers->font());
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The list is narrow: a row's place and status wrap under its name.
  view->setWordWrap(true);
  view->setContextMenuPolicy(Qt::CustomContextMenu);
  view->setAccessibleName(spoken);
  view->setAccessibleDescription(description);
  view->hide();
  return view;
}

// The menus' entries as the channel list names its own.
QAction* item(QMenu& menu, const char* name, const QString& caption) {
  QAction* a = menu.addAction(caption);
  a->setObjectName(QLatin1String(name));
  return a;
}

}  // namespace

// All controls are created at once; per-bot models come later, with attach().
SocialTabs::SocialTabs(Mainfrm& window) : w(window) { createControls(); }

SocialTabs::~SocialTabs() = default;

void SocialTabs::createControls() {
  tabusers = new QTabBar(&w);
  tabusers->setObjectName(QStringLiteral("tabusers"));
  tabusers->setFont(w.lstusers->font());
  tabusers->setDrawBase(false);
  tabusers->setExpanding(false);
  tabusers->setAccessibleName(tr("User lists"));
  tabusers->setAccessibleDescription(tr("The channel's users, the account's friends and its clan"));
  // Each tab stores its Page as tab data, and tabs are found by that data rather than by index,
  // because the Clan tab is added and removed at run time.
  tabusers->setTabData(tabusers->addTab(tr("Channel")), ChannelPage);
  tabusers->setTabData(tabusers->addTab(tr("Friends")), FriendsPage);
  // Switching tabs places the controls again in the last area given to place().
  connect(tabusers, &QTabBar::currentChanged, this, [this] { place(area_); });

  lstfriends = listView("lstfriends", tr("Friends"),
                        tr("The account's friends in the server's order; the context "
                           "menu whispers a friend or shows the profile"),
                        w);
  lstclan = listView("lstclan", tr("Clan members"), tr("Highest rank first; the context menu acts on a member"), w);
  lblmotd = new QLabel(&w);
  lblmotd->setObjectName(QStringLiteral("lblmotd"));
  lblmotd->setTextFormat(Qt::PlainText);
  lblmotd->setWordWrap(true);
  lblmotd->setFont(w.lstusers->font());
  lblmotd->setAccessibleName(tr("Clan message of the day"));
  lblmotd->hide();
  cmdmotd = new QPushButton(tr("Edit Message of the Day..."), &w);
  cmdmotd->setObjectName(QStringLiteral("cmdmotd"));
  cmdmotd->setFont(w.lstusers->font());
  cmdmotd->setAccessibleName(tr("Edit the clan's message of the day"));
  cmdmotd->hide();
  connect(cmdmotd, &QPushButton::clicked, this, &SocialTabs::editMotd);
  // Each lambda captures its own view so that contextMenu() knows which list was clicked.
  for (QListView* view : {lstfriends, lstclan})
    connect(view, &QListView::customContextMenuRequested, this,
            [this, view](const QPoint& at) { contextMenu(*view, at); });
}

// Creates this bot's friend and clan models, owned by this object. The entry is created by
// operator[], so later lookups for this bot find it.
void SocialTabs::attach(Quorvane& c, qint16 bot) {
  BotSocial& s = bots[bot];
  s.friends = new FriendsModel(w.ImgLst, this);
  s.clan = new ClanModel(w.ImgLst, this);
  c.setFriendUpdateInterval(kFriendUpdateSeconds);
  // The window is the context: nothing reaches a handler once it is gone.
  connect(&c, &Quorvane::LoggedOnAs, &w, [this, &c, bot] { connected(c, bot); });
  connect(&c, &Quorvane::BnetDisconnected, &w, [this, bot] { botDisconnected(bot); });
  connectFriends(c, bot);
  connectClan(c, bot);
  // A bot attached while viewed has its empty lists shown at once.
  if (viewed(bot)) showBot(bot);
}

void SocialTabs::connectFriends(Quorvane& c, qint16 bot) {
  FriendsModel* friends = bots[bot].friends;
  // A new friends list starts by clearing the model, so the entries that follow replace the old
  // ones.
  connect(&c, &Quorvane::FriendsList, friends, [friends](qint32) { friends->clear(); });
  connect(&c, &Quorvane::FriendListed, friends,
          [friends](qint32 entry, const QByteArray& account, const QByteArray& location, const QByteArray& status,
                    const QByteArray& product, const QByteArray& name, qint32 id,
                    qint32) { friends->listed(entry, friendOf(account, location, status, product, name, id)); });
  connect(&c, &Quorvane::FriendAdded, friends,
          [friends](qint32, const QByteArray& account, const QByteArray& location, const QByteArray& status,
                    const QByteArray& product, const QByteArray& name, qint32 id,
                    qint32) { friends->added(friendOf(account, location, status, product, name, id)); });
  connect(&c, &Quorvane::FriendUpdate, friends,
          [this, friends, bot](qint32 entry, const QByteArray& account, const QByteArray& location,
                               const QByteArray& status, const QByteArray& product, const QByteArray& name, qint32 id,
                               qint32) {
            // The bot's owner is told only when the model's update() returns true.
            if (friends->update(entry, friendOf(account, location, status, product, name, id))) friendCameOnline(bot);
          });
  connect(&c, &Quorvane::FriendRemoved, friends,
          [friends](qint32 entry, const QByteArray& account) { friends->removed(entry, decodeText(account)); });
  connect(&c, &Quorvane::FriendMoved, friends,
          [friends](qint32 from, qint32 to, const QByteArray&) { friends->moved(from, to); });
}

void SocialTabs::connectClan(Quorvane& c, qint16 bot) {
  ClanModel* clan = bots[bot].clan;
  // Uses the window as context, not the model, because clanInfo() changes the bot's own state and
  // asks the server for more.
  connect(&c, &Quorvane::ClanInfo, &w, [this, &c, bot](const QByteArray& tag, qint32 rank, const QByteArray&) {
    clanInfo(c, bot, decodeText(tag), rank);
  });
  connect(&c, &Quorvane::ClanMemberList, clan, [clan](qint32, qint32) { clan->clear(); });
  // New members and updates go through the same put(), each with its product filled in by
  // withProduct().
  const auto put = [this, clan, bot](const QByteArray& name, qint32 rank, const QByteArray&, qint32 status,
                                     const QByteArray&, const QByteArray& location) {
    clan->put(withProduct(bot, memberOf(name, rank, status, location)));
  };
  connect(&c, &Quorvane::ClanMember, clan, put);
  connect(&c, &Quorvane::ClanMemberUpdate, clan, put);
  connect(&c, &Quorvane::ClanMemberRemoved, clan, [clan](const QByteArray& name) { clan->remove(decodeText(name)); });
  connect(&c, &Quorvane::ClanRankChanged, &w,
          [this, bot](qint32 oldRank, qint32 newRank, const QByteArray&, const QByteArray& by) {
            ownRankChanged(bot, oldRank, newRank, decodeText(by));
          });
  connect(&c, &Quorvane::ClanMOTD, &w,
          [this, bot](qint32, const QByteArray& message) { motdArrived(bot, decodeText(message)); });
  connect(&c, &Quorvane::ClanInvitation, &w,
          [this, bot](qint32 invitation, const QByteArray& tag, const QByteArray& name, const QByteArray& inviter,
                      bool founding, const QList<QByteArray>&) {
            this->invitation(bot, invitation, decodeText(tag), decodeText(name), decodeText(inviter), founding);
          });
  connect(&c, &Quorvane::ClanResult, &w,
          [this, bot](qint32, const QByteArray& request, const QByteArray& subject, qint32, const QByteArray& word,
                      const QByteArray& description, const QList<QByteArray>&) {
            clanResult(bot, request, decodeText(subject), word, decodeText(description));
          });
}

bool SocialTabs::viewed(qint16 bot) const { return w.isViewed(bot); }

// Bots are numbered from 1 and conn from 0, so bot 3 is conn[2]; a number out of range gives
// nullptr.
Quorvane* SocialTabs::component(qint16 bot) const {
  return bot >= 1 && bot <= w.conn.size() ? w.conn[bot - 1] : nullptr;
}

// Each logon starts with an empty list and asks for it again; the clan comes later, through
// ClanInfo.
void SocialTabs::connected(Quorvane& c, qint16 bot) {
  bots[bot].friends->clear();
  c.RequestFriendsList();
}

void SocialTabs::botDisconnected(qint16 bot) {
  // A bot never attached has no entry; without this test, operator[] below would create one with
  // null models.
  if (!bots.contains(bot)) return;
  BotSocial& s = bots[bot];
  s.friends->clear();
  s.clan->clear();
  s.tag.clear();
  // A rank of -1 means not in a clan; ownRank(), showClanTab() and clanInfo() read it that way.
  s.rank = -1;
  s.motd.clear();
  if (viewed(bot)) showBot(bot);
}

void SocialTabs::clanInfo(Quorvane& c, qint16 bot, const QString& tag, qint32 rank) {
  BotSocial& s = bots[bot];
  // Counts as joined when no rank was known, or when the tag differs; only then are the members
  // and message cleared and a line recorded. Repeated info for the same clan only refreshes.
  const bool joined = s.rank < 0 || s.tag != tag;
  s.tag = tag;
  s.rank = rank;
  if (joined) {
    s.clan->clear();
    s.motd.clear();
    w.recordLine(bot, wholeLine(colours::SteelBlue,
                                tr("Clan %1: you are its %2.").arg(shownText(tag), ClanModel::rankName(rank))));
  }
  // Members and the message of the day are asked for on every ClanInfo, joined or not.
  c.RequestClanMembers();
  c.RequestClanMOTD();
  if (viewed(bot)) showBot(bot);
}

void SocialTabs::ownRankChanged(qint16 bot, qint32 oldRank, qint32 newRank, const QString& by) {
  BotSocial& s = bots[bot];
  // A rank change is ignored while the bot is not known to be in a clan.
  if (s.rank < 0) return;
  s.rank = newRank;
  // The bot's own row, when listed, is rewritten with the new rank through put().
  if (const int row = s.clan->rowOf(w.Bots[bot].Account); row >= 0) {
    ClanMember self = s.clan->members()[row];
    self.rank = newRank;
    s.clan->put(self);
  }
  w.recordLine(bot, wholeLine(colours::SteelBlue,
                              tr("%1 changed your clan rank from %2 to %3.")
                                  .arg(shownText(by), ClanModel::rankName(oldRank), ClanModel::rankName(newRank))));
  if (viewed(bot)) showBot(bot);
}

void SocialTabs::motdArrived(qint16 bot, const QString& message) {
  BotSocial& s = bots[bot];
  // Kept so that showMotd() can show it when the bot is viewed later.
  s.motd = message;
  w.recordLine(bot, {{colours::SteelBlue, tr("Clan message of the day: ")},
                     {colours::Peach, shownText(message) + QLatin1String(kLineEnd)}});
  if (viewed(bot)) showMotd();
}

void SocialTabs::invitation(qint16 bot, qint32 invitation, const QString& tag, const QString& clanName,
                            const QString& inviter, bool founding) {
  // The text depends on whether the clan is being founded or joined.
  const QString text = founding ? tr("%1 invites bot %2 to found the clan %3 (%4) together. Accept?")
                                : tr("%1 invites bot %2 to join the clan %3 (%4). Accept?");
  auto* ask = new QMessageBox(QMessageBox::Question, tr("Clan invitation"),
                              text.arg(shownText(inviter)).arg(bot).arg(shownText(clanName), shownText(tag)),
                              QMessageBox::NoButton, &w);
  ask->setObjectName(QStringLiteral("msgclaninvite"));
  ask->setTextFormat(Qt::PlainText);
  ask->setAttribute(Qt::WA_DeleteOnClose);
  QPushButton* accept = ask->addButton(tr("Accept"), QMessageBox::AcceptRole);
  accept->setObjectName(QStringLiteral("cmdaccept"));
  QPushButton* decline = ask->addButton(tr("Decline"), QMessageBox::RejectRole);
  decline->setObjectName(QStringLiteral("cmddecline"));
  // Decline is both the default and the escape button, so Enter or Escape declines.
  ask->setDefaultButton(decline);
  ask->setEscapeButton(decline);
  // Answered when the box finishes; any close other than the Accept button counts as a decline.
  connect(ask, &QMessageBox::finished, this, [this, ask, accept, bot, invitation, tag] {
    const bool yes = ask->clickedButton() == accept;
    Quorvane* c = component(bot);
    // No component, or AnswerClanInvitation() returning false, is recorded as an invitation no
    // longer open.
    if (!c || !c->AnswerClanInvitation(invitation, yes)) {
      w.recordLine(bot, wholeLine(colours::Ochre, tr("The invitation to the clan %1 is no longer open: it was not "
                                                     "answered.")
                                                      .arg(shownText(tag))));
      return;
    }
    w.recordLine(
        bot, wholeLine(colours::SteelBlue, yes ? tr("Accepted the invitation to the clan %1.").arg(shownText(tag))
                                               : tr("Declined the invitation to the clan %1.").arg(shownText(tag))));
  });
  ask->open();
}

void SocialTabs::clanResult(qint16 bot, const QByteArray& request, const QString& subject, const QByteArray& word,
                            const QString& sentence) {
  QString what;
  // Known requests get their own wording; any other gets the general "Clan (...)" form.
  if (request == "Rank")
    what = tr("Clan rank of %1: %2");
  else if (request == "Remove")
    what = tr("Removing %1 from the clan: %2");
  else if (request == "Invite")
    what = tr("Clan invitation to %1: %2");
  else
    what = tr("Clan (%1): %2");
  // Only "Success" and "Accepted" show in blue; every other word shows in red.
  const Colour colour = word == "Success" || word == "Accepted" ? colours::SteelBlue : colours::Red;
  w.recordLine(bot, wholeLine(colour, what.arg(shownText(subject), shownText(sentence))));
}

void SocialTabs::friendCameOnline(qint16 bot) {
  // The bot's index is checked against Settings first; its chat is marked unread only when
  // MarkUnreadFriendOnline is on.
  if (bot >= 1 && bot < w.Settings.size() && w.Settings[bot].MarkUnreadFriendOnline) w.markChatUnread(bot);
}

// The product of a member the bot can see: in its channel, among its friends, or itself.
ClanMember SocialTabs::withProduct(qint16 bot, ClanMember m) const {
  // Offline members keep an empty product.
  if (!m.online) return m;
  const BotData& data = w.Bots[bot];
  if (m.name.compare(data.Account, Qt::CaseInsensitive) == 0) {
    // The bot's own product is stored reversed, e.g. "ABCD" becomes "DCBA".
    QByteArray code = data.Product.toLatin1();
    std::reverse(code.begin(), code.end());
    m.product = code;
    return m;
  }
  // A user in the bot's channel with a known code comes before the friends list.
  if (const ChannelUser user = data.getuserd(m.name); !user.productCode.isEmpty()) {
    m.product = user.productCode;
    return m;
  }
  // Among online friends with the same account name, the last one listed gives the product.
  for (const Friend& f : bots.value(bot).friends->friends())
    if (f.online() && f.account.compare(m.name, Qt::CaseInsensitive) == 0) m.product = f.product;
  return m;
}

// A bot with no entry counts as out of any clan.
qint32 SocialTabs::ownRank(qint16 bot) const { return bots.contains(bot) ? bots.value(bot).rank : -1; }

// Officer means a rank of at least kShaman; -1 (no clan) never is.
bool SocialTabs::isOfficer(qint16 bot) const { return ownRank(bot) >= ClanModel::kShaman; }

QString SocialTabs::motd(qint16 bot) const { return bots.value(bot).motd; }

FriendsModel* SocialTabs::friendsOf(qint16 bot) const { return bots.value(bot).friends; }

ClanModel* SocialTabs::clanOf(qint16 bot) const { return bots.value(bot).clan; }

void SocialTabs::showBot(qint16 bot) {
  // Copied with value(), so a bot with no entry gives null models and does not create one; the
  // views then show no rows.
  const BotSocial s = bots.value(bot);
  lstfriends->setModel(s.friends);
  lstclan->setModel(s.clan);
  showClanTab();
  showMotd();
  place(area_);
}

void SocialTabs::showClanTab() {
  // The Clan tab exists only while the viewed bot has a rank of 0 or more; it is found by its
  // data, added when missing and removed when the bot leaves.
  const bool inClan = ownRank(w.CurrentBot) >= 0;
  int at = -1;
  for (int i = 0; i < tabusers->count(); ++i)
    if (tabusers->tabData(i).toInt() == ClanPage) at = i;
  if (inClan && at < 0) {
    at = tabusers->addTab(tr("Clan"));
    tabusers->setTabData(at, ClanPage);
  }
  if (inClan) {
    tabusers->setTabToolTip(at, tr("Clan %1").arg(shownText(bots.value(w.CurrentBot).tag)));
  } else if (at >= 0) {
    if (tabusers->currentIndex() == at) showPage(ChannelPage);  // not the tab beside it
    tabusers->removeTab(at);
  }
}

void SocialTabs::showMotd() {
  const QString text = motd(w.CurrentBot);
  // An empty message shows a placeholder instead of a blank label.
  lblmotd->setText(text.isEmpty() ? tr("No message of the day.") : shownText(text, TextPlace::OwnBox));
  // Only officers can edit the message of the day.
  cmdmotd->setEnabled(isOfficer(w.CurrentBot));
}

SocialTabs::Page SocialTabs::page() const {
  // With no current tab, the channel page is treated as shown.
  return tabusers->currentIndex() < 0 ? ChannelPage : Page(tabusers->tabData(tabusers->currentIndex()).toInt());
}

void SocialTabs::showPage(Page p) {
  // Selecting the tab emits currentChanged, which places the controls again.
  for (int i = 0; i < tabusers->count(); ++i)
    if (tabusers->tabData(i).toInt() == p) tabusers->setCurrentIndex(i);
}

// The area is kept so that a tab switch can place the controls again without being given it.
void SocialTabs::place(const QRect& area) {
  area_ = area;
  // Before the window's first layout only what shows changes: the window
  // takes the lists' width from the channel list.
  if (area.isNull()) {
    showPageControls();
    return;
  }
  // The tabs never take more than the area's height.
  const int tabsHeight = std::min(area.height(), tabusers->sizeHint().height());
  tabusers->setGeometry(area.left(), area.top(), area.width(), tabsHeight);
  // Everything under the tabs shares this rectangle; its height never goes below 0.
  QRect below(area.left(), area.top() + tabsHeight, area.width(), std::max(0, area.height() - tabsHeight));
  const Page shown = page();
  // The channel and friends lists share the same rectangle; showPageControls() shows only one.
  w.lstusers->setGeometry(below);
  lstfriends->setGeometry(below);
  if (shown == ClanPage) {
    // The message of the day over the members, at most a third of the height.
    const int motdHeight = std::min(below.height() / 3, lblmotd->heightForWidth(below.width()));
    lblmotd->setGeometry(below.left(), below.top(), below.width(), std::max(0, motdHeight));
    const int buttonHeight = isOfficer(w.CurrentBot) ? cmdmotd->sizeHint().height() : 0;
    // A 2-pixel gap separates the message from the button; for non-officers the button gets height
    // 0.
    cmdmotd->setGeometry(below.left(), below.top() + motdHeight + 2, below.width(), buttonHeight);
    // For example, with a top of 50, a 40-pixel message and a 24-pixel button, the list starts at
    // 50 + 40 + 2 + 24 + 2 = 118.
    const int listTop = below.top() + motdHeight + 2 + (buttonHeight ? buttonHeight + 2 : 0);
    // bottom() + 1 is used because QRect's bottom is its top plus height minus 1.
    lstclan->setGeometry(below.left(), listTop, below.width(), std::max(0, below.bottom() + 1 - listTop));
  }
  showPageControls();
}

void SocialTabs::showPageControls() {
  const Page shown = page();
  // Only the current page's controls show; the message button shows only to officers.
  w.lstusers->setVisible(shown == ChannelPage);
  lstfriends->setVisible(shown == FriendsPage);
  lblmotd->setVisible(shown == ClanPage);
  cmdmotd->setVisible(shown == ClanPage && isOfficer(w.CurrentBot));
  lstclan->setVisible(shown == ClanPage);
}

void SocialTabs::contextMenu(QListView& view, const QPoint& at) {
  const QModelIndex row = view.indexAt(at);
  // A click below the last row opens no menu.
  if (!row.isValid()) return;
  // The list clicked chooses the menu, and each model's role gives the name to act on.
  QMenu* menu = &view == lstfriends ? friendMenuFor(row.data(FriendsModel::AccountRole).toString())
                                    : clanMenuFor(row.data(ClanModel::NameRole).toString());
  // The point is mapped from the view's viewport to the screen; the menu is deleted when it
  // closes.
  menu->popup(view.viewport()->mapToGlobal(at));
}

QMenu* SocialTabs::personMenu(QWidget& parent, const char* objectName, const QString& name) {
  auto* menu = new QMenu(&parent);
  menu->setObjectName(QLatin1String(objectName));
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setTitle(name);
  // Whisper and Profile are offered only while the viewed bot is connected; a CurrentBot below 1
  // counts as not connected.
  const bool chatting = w.CurrentBot >= 1 && w.Bots[w.CurrentBot].connected;
  QAction* whisper = item(*menu, "mnuwhisper", tr("Whisper"));
  QAction* profile = item(*menu, "mnuprofile", tr("Profile"));
  for (QAction* a : {whisper, profile}) a->setEnabled(chatting);
  connect(whisper, &QAction::triggered, this, [this, name] { w.whisperTo(name); });
  connect(profile, &QAction::triggered, this, [this, name] { w.showProfile(name); });
  return menu;
}

QMenu* SocialTabs::friendMenuFor(const QString& account) { return personMenu(*lstfriends, "mnufriend", account); }

QMenu* SocialTabs::clanMenuFor(const QString& name) {
  QMenu* menu = personMenu(*lstclan, "mnuclan", name);
  const qint16 bot = w.CurrentBot;
  const BotSocial s = bots.value(bot);
  const int row = s.clan ? s.clan->rowOf(name) : -1;
  // Officer entries are added only for a member listed in the model, and only while the bot is an
  // officer.
  if (row < 0 || !isOfficer(bot)) return menu;
  const qint32 rank = s.clan->members()[row].rank;
  // Only members ranked below the bot itself get these entries, and never the bot's own account.
  if (rank >= s.rank || name.compare(w.Bots[bot].Account, Qt::CaseInsensitive) == 0) return menu;
  menu->addSeparator();
  // A shaman moves members between peon and grunt; the chieftain up to shaman too.
  QAction* promote = item(*menu, "mnuclanpromote", tr("Promote to %1").arg(ClanModel::rankName(rank + 1)));
  // A member cannot be raised to the bot's own rank: with own rank 4, a member at 2 can be
  // promoted to 3, but one at 3 cannot be promoted.
  promote->setEnabled(rank + 1 < s.rank);
  // The caption never names a rank below 1, and demoting is disabled at rank 1.
  QAction* demote = item(*menu, "mnuclandemote", tr("Demote to %1").arg(ClanModel::rankName(std::max(rank - 1, 1))));
  demote->setEnabled(rank > 1);
  QAction* remove = item(*menu, "mnuclanremove", tr("Remove from Clan..."));
  connect(promote, &QAction::triggered, this, [this, name, rank] { setRank(name, rank + 1); });
  connect(demote, &QAction::triggered, this, [this, name, rank] { setRank(name, rank - 1); });
  connect(remove, &QAction::triggered, this, [this, name] { askRemove(name); });
  return menu;
}

void SocialTabs::setRank(const QString& name, qint32 rank) {
  const qint16 bot = w.CurrentBot;
  Quorvane* c = component(bot);
  // A non-zero result counts as sent; zero, or no component, is recorded as the bot not being
  // connected.
  if (c && c->SetClanRank(name.toUtf8(), rank) != 0) return;
  w.recordLine(bot, wholeLine(colours::Red,
                              tr("The rank of %1 was not changed: the bot is not connected.").arg(shownText(name))));
}

void SocialTabs::askRemove(const QString& name) {
  const qint16 bot = w.CurrentBot;
  auto* confirm =
      new QMessageBox(QMessageBox::Warning, tr("Remove from Clan"),
                      tr("Remove %1 from the clan %2?").arg(shownText(name), shownText(bots.value(bot).tag)),
                      QMessageBox::Yes | QMessageBox::No, &w);
  confirm->setObjectName(QStringLiteral("confirmClanRemove"));
  confirm->setTextFormat(Qt::PlainText);
  // No is the default, so a stray Enter keeps the member.
  confirm->setDefaultButton(QMessageBox::No);
  confirm->setAttribute(Qt::WA_DeleteOnClose);
  connect(confirm, &QMessageBox::finished, this, [this, bot, name](int result) {
    // Only Yes removes; closing the box any other way does nothing.
    if (result != QMessageBox::Yes) return;
    Quorvane* c = component(bot);
    if (c && c->RemoveClanMember(name.toUtf8()) != 0) return;
    w.recordLine(bot,
                 wholeLine(colours::Red,
                           tr("%1 was not removed from the clan: the bot is not connected.").arg(shownText(name))));
  });
  confirm->open();
}

void SocialTabs::editMotd() {
  const qint16 bot = w.CurrentBot;
  // The rank is checked again when the button is clicked, not only when it was enabled.
  if (!isOfficer(bot)) return;
  auto* edit = new QInputDialog(&w);
  edit->setObjectName(QStringLiteral("dlgmotd"));
  edit->setAttribute(Qt::WA_DeleteOnClose);
  edit->setWindowTitle(tr("Message of the Day"));
  edit->setLabelText(tr("The clan %1's message of the day:").arg(shownText(bots.value(bot).tag)));
  // Starts from the message the bot has stored, so editing changes it rather than retyping it.
  edit->setTextValue(motd(bot));
  connect(edit, &QInputDialog::textValueSelected, this, [this, bot](const QString& text) {
    Quorvane* c = component(bot);
    // The server does not answer a new message: asking for it again shows what it keeps.
    if (c && c->SetClanMOTD(text.toUtf8())) {
      c->RequestClanMOTD();
      return;
    }
    // Reached when there is no component or SetClanMOTD() returns false.
    w.recordLine(bot, wholeLine(colours::Red, tr("The message of the day was not set: the bot is not connected.")));
  });
  edit->open();
}

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QLabel;
class QListView;
class QMenu;
class QMessageBox;
class QPushButton;
class QTabBar;
class QWidget;
class Quorvane;

namespace dravel {

class ClanModel;
class FriendsModel;
class Mainfrm;
struct ClanMember;

// The tabs over the window's user list: Channel (lstusers), Friends, and Clan
// while the viewed bot's account is in a clan. Each bot keeps its own friends
// list and clan roster, current from its component's events; the tabs show
// the viewed bot's. The friends list is asked for at logon, the clan's
// members and message of the day once the server names the clan. A friend or
// member's context menu whispers or asks for the profile; an officer (shaman
// or chieftain) also promotes, demotes and removes members of lower rank and
// edits the message of the day. Invitations to a clan are asked about in a
// dialog that waits for nobody.
class SocialTabs : public QObject {
  Q_OBJECT
public:
  enum Page { ChannelPage, FriendsPage, ClanPage };
  static constexpr qint32 kFriendUpdateSeconds = 60;

  explicit SocialTabs(Mainfrm& window);
  ~SocialTabs() override;

  // Listens to bot `bot`'s component.
  void attach(Quorvane& component, qint16 bot);
  // The viewed bot changed: its lists are shown.
  void showBot(qint16 bot);
  // The bot's session ended (also by the user's Disconnect, which raises no
  // event): its lists and clan are forgotten until the next logon tells them.
  void botDisconnected(qint16 bot);
  // The tab bar along the top of `area`, the shown list below it.
  void place(const QRect& area);
  void showPage(Page page);
  Page page() const;

  // The context menus, as right-clicking a row opens them; each deletes itself once closed.
  QMenu* friendMenuFor(const QString& account);
  QMenu* clanMenuFor(const QString& name);
  // The viewed bot's rank in its clan; -1 when not in one.
  qint32 ownRank(qint16 bot) const;
  bool isOfficer(qint16 bot) const;
  QString motd(qint16 bot) const;
  FriendsModel* friendsOf(qint16 bot) const;
  ClanModel* clanOf(qint16 bot) const;
  // The edit dialog for the viewed bot's message of the day (cmdmotd opens it).
  void editMotd();

  QTabBar* tabusers = nullptr;
  QListView* lstfriends = nullptr;
  QLabel* lblmotd = nullptr;
  QPushButton* cmdmotd = nullptr;
  QListView* lstclan = nullptr;

private:
  struct BotSocial {
    FriendsModel* friends = nullptr;
    ClanModel* clan = nullptr;
    QString tag;
    qint32 rank = -1;  // -1: in no clan
    QString motd;
  };

  void createControls();
  void connectFriends(Quorvane& c, qint16 bot);
  void connectClan(Quorvane& c, qint16 bot);
  void connected(Quorvane& c, qint16 bot);
  void clanInfo(Quorvane& c, qint16 bot, const QString& tag, qint32 rank);
  void ownRankChanged(qint16 bot, qint32 oldRank, qint32 newRank, const QString& by);
  void motdArrived(qint16 bot, const QString& message);
  void invitation(qint16 bot, qint32 invitation, const QString& tag, const QString& clanName, const QString& inviter,
                  bool founding);
  void clanResult(qint16 bot, const QByteArray& request, const QString& subject, const QByteArray& word,
                  const QString& sentence);
  void friendCameOnline(qint16 bot);
  ClanMember withProduct(qint16 bot, ClanMember member) const;
  void setRank(const QString& name, qint32 rank);
  void askRemove(const QString& name);
  void showClanTab();
  void showPageControls();
  void showMotd();
  QMenu* personMenu(QWidget& parent, const char* objectName, const QString& name);
  void contextMenu(QListView& view, const QPoint& at);
  bool viewed(qint16 bot) const;
  Quorvane* component(qint16 bot) const;

  Mainfrm& w;
  QHash<qint16, BotSocial> bots;
  QRect area_;
};

}  // namespace dravel

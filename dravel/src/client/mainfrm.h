// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "client/bot_data.h"
#include "client/chat_line.h"
#include "client/image_list.h"
#include "settings/bot_settings.h"
#include "settings/ini_file.h"
#include "tools/input_history.h"
#include "tools/name_completion.h"

#include <QDate>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QPointer>
#include <QTime>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QTextEdit;
class QTimer;
class QUrl;
class Quorvane;

namespace quorvane {
class LogonPacer;
class Reconnector;
}  // namespace quorvane

namespace dravel {

class BotKeepers;
class BotScripts;
class ChatLog;
class EventPresenter;
class LabelButton;
class optionsfrm;
class profilefrm;
class SocialTabs;
class UsersDialog;
class WhisperWindows;

// The program's icon: a speech bubble, drawn at sizes from 16 to 256 pixels.
QIcon applicationIcon();

// The main window: the bots, the viewed bot's chat, channel and users, and the
// buttons along the top. Bot n (from 1) is served by conn[n-1]; every other
// per-bot list is indexed by n and its element 0 belongs to no bot.
class Mainfrm : public QWidget {
  Q_OBJECT
public:
  // Makes the component of a new bot; tests give components with fake sockets.
  using ComponentFactory = std::function<Quorvane*(QObject* parent)>;

  explicit Mainfrm(const QString& iniFileName, ComponentFactory makeComponent = {}, QWidget* parent = nullptr);
  ~Mainfrm() override;

  // Client state.
  qint16 CurrentBot = 0;
  qint16 BotCount = 0;
  INIFile Ini;
  QList<BotData> Bots;
  QList<BotSettings> Settings;
  QList<Quorvane*> conn;
  ImageList ImgLst;

  // Controls, named as their object names.
  LabelButton* lblc = nullptr;
  LabelButton* lbld = nullptr;
  LabelButton* lblo = nullptr;
  LabelButton* lblnb = nullptr;
  LabelButton* lblcb = nullptr;
  QTextEdit* RTBc = nullptr;
  QLineEdit* txtchan = nullptr;
  QListWidget* lstusers = nullptr;
  QLineEdit* txtsend = nullptr;
  QMenu* mnupop = nullptr;
  QList<QAction*> mnucb1;  // item n selects bot n; element 0 is unused
  // ">>" after the last caption that fits the window's width; its menu holds the others.
  LabelButton* lblmore = nullptr;
  QMenu* mnumore = nullptr;

  // Writes runs at the end of the chat view, then trims it.
  void AddChat(const ChatLine& pairs);
  // Writes the time at the end of the chat view when the viewed bot shows timestamps.
  void AddTimestamp();
  // The time of day as a history entry: white "[hh:mm:ss] ".
  ChatLine TimestampEntry() const;
  // The clock behind every timestamp; tests set a fixed one.
  void setClock(std::function<QTime()> clock);

  // Staying online: every bot's lines go through its component's send queue
  // and it sends a keep-alive every 8 minutes; "Reconnect on Disc" attaches a
  // reconnection helper. The input line shows "(N waiting)" while the viewed
  // bot's lines wait.
  static constexpr qint32 kKeepAliveSeconds = 480;
  quorvane::Reconnector* reconnectorOf(qint16 bot) const;
  void useReconnector(qint16 bot, bool on);
  // Every logon, the user's Connect, connect on start and reconnection tries,
  // waits its turn here: bots of one server log on 1.5 seconds apart.
  quorvane::LogonPacer* logonPacer = nullptr;
  void showWaiting();
  QLabel* lblwaiting = nullptr;

  // Anti-idle: every 150 seconds while the bot is logged on with a text to send.
  static constexpr int kAntiIdleInterval = 150000;
  void AntiIdleTick(qint16 bot);
  void startAntiIdle(qint16 bot);
  void stopAntiIdle(qint16 bot);
  bool antiIdleRunning(qint16 bot) const;

  bool isViewed(qint16 bot) const { return bot == CurrentBot; }
  // txtchan shows the viewed bot's channel and the number of listed users.
  void showChannelWithCount();
  // The bot's channel as shown: "Disconnected" in the window's language while it is in none.
  QString shownChannel(qint16 bot) const;

  // Each bot's history, chat log and unread mark, the window title and the
  // set-up hint (bot_status.cpp).
  enum class Unread { None, Chat, Attention };
  // Keeps one history entry: in the bot's history and chat log, and marks a bot
  // not shown as unread.
  void keepInHistory(qint16 bot, const ChatLine& entry);
  // A whole line with its timestamp, kept, and shown when the bot is viewed.
  void recordLine(qint16 bot, const ChatLine& line);
  void noteAttention(qint16 bot);                     // whispered
  void noteMention(qint16 bot, const QString& text);  // its name said
  Unread unreadMark(qint16 bot) const;
  void updateWindowTitle();
  // The bot's own name as its chat lines show it (keeper::ShownName): a
  // Diablo II bot as *account, as every other Diablo II user.
  QString ownChatName(qint16 bot) const;
  bool needsSetUp(qint16 bot) const;  // no server or no account yet, and nothing done
  static bool hasServerAndAccount(const BotSettings& settings);
  // A Diablo II bot set to log on to a realm without a realm character.
  static bool lacksRealmCharacter(const BotSettings& settings);
  static QString setUpHint();
  void showSetUpHint();
  // Chat logs only: a line shown, not kept in the history (Disconnect's).
  void keepInChatLog(qint16 bot, const ChatLine& line);
  static constexpr int kLogFlushInterval = 2000;
  void setChatLogFolder(const QString& folder);
  QString chatLogFolder() const;
  void setChatLogDay(std::function<QDate()> today);
  void chatLogSettingsSaved(qint16 bot);
  void flushChatLogs();
  void openChatLogsFolder();
  // Opens a folder in the desktop's file manager; false when nothing opened it.
  void setFolderOpener(std::function<bool(const QUrl&)> opener);

  // Start-up: every section of Config.ini after "1" comes back as a bot, read,
  // never written, and the number of a removed bot (no section) as a removed
  // bot, at most kLongestGap in a row; bots whose "Connect on Start" is set
  // connect once the window runs (bots_at_start.cpp).
  static constexpr int kLongestGap = 256;
  void restoreBots();
  void connectOnStart();

  // The Change Bot menu: each bot's number, account and channel, the viewed
  // one checked (bot_menu.cpp).
  void refreshBotMenu();
  // Remove Bot, under the bots in that menu: for the bot on screen (never bot
  // 1, which start-up always has), after a confirmation. Its section of
  // Config.ini and its keyring password go; the others keep their numbers.
  QAction* mnuremove = nullptr;
  void askRemoveBot(qint16 bot);
  void removeBot(qint16 bot);

  // The window's size and place, kept between runs in a file of its own
  // (window_place.cpp); nothing is kept until a file is given.
  void keepWindowPlace(const QString& file);
  void saveWindowPlace() const;
  // The user's actions.
  void lblc_Click();
  void connectBot(qint16 n);  // Connect for bot n, viewed or not

  // Passwords in the desktop keyring (keyring_password.cpp). Options saved a
  // bot's settings: a password to keep in the keyring moves there (Password
  // is emptied once the keyring holds it), one that leaves it comes back.
  void keyringSettingsSaved(qint16 bot, const BotSettings& before, const BotSettings& saved);
  QString keyringEntryOf(qint16 bot) const;
  void lbld_Click();
  void lblo_Click();
  void lblnb_Click();
  void lblcb_Click();
  void mnucb1_Click(qint16 bot);

  // The single options dialog: opened for a bot, brought to the front while
  // open, closed with the window.
  void openOptionsDialog(qint16 BotID);
  void closeOptionsDialog();
  optionsfrm* optionsDialog() const;
  // Options changed a connected bot's home channel: one line says when it applies.
  void homeChannelSaved(qint16 bot, const BotSettings& before, const BotSettings& saved);

  // The input line: Enter sends the line (or runs a local command), Up and
  // Down walk the bot's sent lines, Tab completes a user name.
  void txtsend_Enter();
  static QStringList typedLines(const QString& text);  // the chat lines a typed or pasted text makes
  bool RunLocalCommand(const QString& text);
  // The last profile command's account and the dialog its answers fill.
  QString ProfileUser;
  QPointer<profilefrm> ProfileForm;
  void KeyReturn(int Index, const QString& KeyName, const QString& KeyValue);
  // Opens a web address clicked in the chat view; tests replace the browser.
  void setLinkOpener(std::function<void(const QUrl&)> opener);
  // Says a new chat line to screen readers (when the viewed bot's Options ask
  // for it); tests listen in place of the accessibility bridge.
  void setAnnouncer(std::function<void(const QString&)> announcer);

  // The channel keeper (keeper_wiring.cpp): a bot whose Keeper key is on gets
  // a keeper on the users database all bots share, from its next Connect; a
  // line typed with the bot's trigger is a command for it. The Users button
  // opens the database; the channel list's context menu acts on a user.
  LabelButton* lblusers = nullptr;
  BotKeepers& keepers() { return *keepers_; }
  void setUsersDatabase(const QString& file);  // default: users.db in the user's data folder
  // The program-wide "Users database" setting (users_database_setting.cpp):
  // read from the file now, written there when Options saves another one.
  void keepUsersDatabaseSetting(const QString& file);
  void usersDatabaseTyped(const QString& typed);
  QString usersDatabase() const;
  void lblusers_Click();
  UsersDialog* usersDialog() const;

  // The user's scripts (script_wiring.cpp): every *.js in the scripts folder
  // runs from start-up, seeing every bot; Reload Scripts loads them afresh,
  // every connection untouched. What a script prints or reports is a line of
  // the bot concerned.
  LabelButton* lblscripts = nullptr;
  BotScripts& scripts() { return *scripts_; }
  void setScriptsFolder(const QString& folder);  // default: scripts in the user's data folder
  QString scriptsFolder() const;
  void setScriptFiles(const QStringList& files);  // these in place of the folder's
  void lblscripts_Click();
  // A script's problem (a red line): the bot's line, and shown on screen too
  // when it concerns every bot (the script was stopped).
  void showScriptProblem(qint16 bot, const ChatLine& line, bool everyBot);

  // "Use whisper windows" (whisper_wiring.cpp): true when the bot shows its
  // whispers in the whisper window, where this line now is (and in the chat
  // log); false when the line belongs in the bot's chat view.
  bool whisperToWindow(qint16 bot, const QByteArray& Username, const QString& shownName, const ChatLine& line,
                       bool incoming);
  WhisperWindows* whisperWindows() const;

  // The Friends and Clan tabs beside the channel's users (social_tabs.cpp).
  SocialTabs& socialTabs() { return *social_; }
  // Marks a bot not shown as having unread chat.
  void markChatUnread(qint16 bot);
  // What the user lists' context menus do for a user: Whisper puts "/w NAME "
  // in the input line, Profile asks for the account's profile.
  void whisperTo(const QString& name);
  void showProfile(const QString& name);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void connectComponent(qint16 n, const QString& password);
  bool readPasswordThenConnect(qint16 n);
  void moveIntoKeyring(qint16 bot, const QString& password);
  void moveOutOfKeyring(qint16 bot);
  void createControls();
  void createMenu();
  void addMenuItem(qint16 bot);
  void createRemoveBotItem();
  void addComponent();
  qint16 createBot();  // a bot's data, settings slot and component; returns its number
  // The captions in one row at their places, moved right where the one
  // before would touch them (button_row.cpp).
  void placeButtons();
  QList<LabelButton*> captionRow() const;  // those made so far, left to right
  void createOverflowButton();
  QAction* overflowAction(LabelButton* button);  // its entry in the ">>" menu
  void fitButtons();
  QPoint menuPlace(const LabelButton* button) const;  // where its menu opens
  // Names for screen readers, the Tab order and the window's shortcuts
  // (keyboard_access.cpp); a new chat line said to screen readers.
  void createKeyboardAccess();
  void showNextBot(int step);
  void announceLine(const ChatLine& line);
  std::function<void(const QString&)> announce;
  void createLogonPacer();
  void endSessionForReconnect(qint16 bot);
  bool setUpHintInView = false;  // the viewed bot's chat view shows the set-up hint as a line
  void dropSetUpHintLine();
  std::function<bool(const QUrl&)> openFolder;
  QString windowPlaceFile;
  QString usersSettingFile;
  void useUsersDatabase(const QString& address);
  void loadWindow(const QString& iniFileName);
  void layoutControls();
  int twips(int value) const;

  ComponentFactory makeComponent;
  std::function<QTime()> clock;
  QList<QTimer*> antiIdle;  // element n is bot n's timer
  std::unique_ptr<EventPresenter> presenter;
  QPointer<optionsfrm> optionsForm;
  QHash<qint16, InputHistory> inputHistory;  // by bot
  NameCompletion completion;
  std::function<void(const QUrl&)> openLink;
  void requestProfile(const QString& account);
  std::unique_ptr<ChatLog> chatLog;
  QHash<qint16, Unread> unread;
  void markUnread(qint16 bot, Unread mark);
  void clearUnread(qint16 bot);
  void showUnreadMarks();
  void reportLogFailure(qint16 bot, const QString& failure);
  QString botName(qint16 bot) const;
  QString accountName(qint16 bot) const;  // botName, or empty when the bot has no account yet
  void RTBc_ContextMenu(const QPoint& at);
  bool txtsend_KeyPress(int key);
  void sendTypedLine(qint16 bot, const QString& line);
  bool RTBc_Mouse(QEvent* event);
  void createKeeperControls();
  void askList(qint16 bot, const QString& account, bool shitlist);
  void confirmSafelist(qint16 bot, const QString& account);
  void addToList(qint16 bot, const QString& account, bool shitlist, const QString& reason);
  std::unique_ptr<BotKeepers> keepers_;
  QPointer<UsersDialog> usersForm;
  void createScriptControls();
  std::unique_ptr<BotScripts> scripts_;
  QPointer<WhisperWindows> whisperForm;
  std::unique_ptr<SocialTabs> social_;
};

}  // namespace dravel

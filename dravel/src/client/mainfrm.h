#pragma once

#include "client/bot_data.h"
#include "client/chat_line.h"
#include "client/image_list.h"
#include "settings/bot_settings.h"
#include "settings/ini_file.h"
#include "tools/input_history.h"
#include "tools/name_completion.h"

#include <QHash>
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
class Reconnector;
}

namespace dravel {

class EventPresenter;
class LabelButton;
class optionsfrm;
class profilefrm;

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

  // The user's actions.
  void lblc_Click();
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

  // The input line: Enter sends the line (or runs a local command), Up and
  // Down walk the bot's sent lines, Tab completes a user name.
  void txtsend_Enter();
  bool RunLocalCommand(const QString& text);
  // The last profile command's account and the dialog its answers fill.
  QString ProfileUser;
  QPointer<profilefrm> ProfileForm;
  void KeyReturn(int Index, const QString& KeyName, const QString& KeyValue);
  // Opens a web address clicked in the chat view; tests replace the browser.
  void setLinkOpener(std::function<void(const QUrl&)> opener);

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

private:
  void createControls();
  void createMenu();
  void addMenuItem(qint16 bot);
  void addComponent();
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
  bool txtsend_KeyPress(int key);
  bool RTBc_Mouse(QEvent* event);
};

}  // namespace dravel

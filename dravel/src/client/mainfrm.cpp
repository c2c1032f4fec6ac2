// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/mainfrm.h"

#include "client/bot_keepers.h"
#include "client/bot_scripts.h"
#include "client/chat_log.h"
#include "client/chat_view.h"
#include "client/colours.h"
#include "client/error_box.h"
#include "client/event_presenter.h"
#include "client/label_button.h"
#include "client/opaque_viewport.h"
#include "client/social_tabs.h"
#include "client/user_list_delegate.h"
#include "client/users_dialog.h"
#include "client/whisper_windows.h"
#include "tools/display_text.h"
#include "tools/local_clock.h"

#include <quorvane/quorvane.h>
#include <quorvane/logon_pacer.h>
#include <quorvane/reconnector.h>

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPalette>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <array>
#include <limits>

namespace dravel {

namespace {

const QByteArray kBNLSBotID = "r1mhokwwu";
const QByteArray kBNLSBotPassword = "wq3nxe8v";
constexpr qint32 kLogonTimeout = 60;  // seconds a logon may take before the bot gives up
const QColor kLightGrey(224, 224, 224);

QFont controlFont() { return QFont(QStringLiteral("Tahoma"), 9); }

}  // namespace

Mainfrm::Mainfrm(const QString& iniFileName, ComponentFactory factory, QWidget* parent)
    : QWidget(parent),
      makeComponent(factory ? std::move(factory) : [](QObject* owner) { return new Quorvane(owner); }),
      clock(&localTimeNow),
      presenter(std::make_unique<EventPresenter>(*this)),
      chatLog(std::make_unique<ChatLog>(ChatLog::defaultFolder())),
      keepers_(std::make_unique<BotKeepers>(*this)),
      scripts_(std::make_unique<BotScripts>(*this)) {
  setObjectName(QStringLiteral("Mainfrm"));
  setWindowTitle(QStringLiteral("Dravel"));
  setWindowIcon(applicationIcon());
  auto* logFlush = new QTimer(this);
  connect(logFlush, &QTimer::timeout, this, &Mainfrm::flushChatLogs);
  logFlush->start(kLogFlushInterval);
  createLogonPacer();
  createControls();
  createMenu();
  createKeeperControls();
  createScriptControls();
  createKeyboardAccess();
  installErrorBox();
  loadWindow(iniFileName);
  resize(twips(9510), twips(6585));
}

Mainfrm::~Mainfrm() {
  // Scripts, keepers and components go first, so none raises an event into a
  // half-destroyed window; the scripts before the keepers they run through.
  scripts_.reset();
  keepers_.reset();
  qDeleteAll(conn);
  conn.clear();
}

void Mainfrm::createControls() {
  QPalette colours = palette();
  for (auto role : {QPalette::Window, QPalette::Base}) colours.setColor(role, Qt::black);
  for (auto role : {QPalette::WindowText, QPalette::Text}) colours.setColor(role, kLightGrey);
  colours.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
  setPalette(colours);
  setAutoFillBackground(true);
  // Edges in the window's own greys, so that the boxes show on the black. Only
  // the window's own controls: its dialogs keep their looks. The scroll bars
  // are flat greys too: the chat view's moves with every frame of a busy
  // channel, and the platform's shaded one cost more to draw than the lines.
  setStyleSheet(QStringLiteral(
      "#Mainfrm > QLabel, #Mainfrm > dravel--LabelButton { color: rgb(224, 224, 224); }"
      "#Mainfrm > #RTBc, #Mainfrm > #txtchan, #Mainfrm > #lstusers, #Mainfrm > #txtsend,"
      " #Mainfrm > #lstfriends, #Mainfrm > #lstclan {"
      " border: 1px solid rgb(90, 90, 90); background: black; color: rgb(224, 224, 224); }"
      "#Mainfrm > #tabusers::tab { background: rgb(28, 28, 28); color: rgb(224, 224, 224);"
      " border: 1px solid rgb(90, 90, 90); padding: 2px 5px; }"
      "#Mainfrm > #tabusers::tab:selected { background: rgb(70, 70, 70); }"
      "#Mainfrm > #tabusers::tab:focus { border-color: rgb(160, 160, 160); }"
      "#Mainfrm > #txtsend:focus { border-color: rgb(160, 160, 160); }"
      "#Mainfrm QScrollBar:vertical { background: rgb(28, 28, 28); width: 12px; margin: 0; border: none; }"
      "#Mainfrm QScrollBar::handle:vertical { background: rgb(90, 90, 90); min-height: 24px; }"
      "#Mainfrm QScrollBar::handle:vertical:hover { background: rgb(120, 120, 120); }"
      "#Mainfrm QScrollBar::handle:vertical:pressed { background: rgb(160, 160, 160); }"
      "#Mainfrm QScrollBar::add-line:vertical, #Mainfrm QScrollBar::sub-line:vertical {"
      " height: 0; border: none; background: none; }"
      "#Mainfrm QScrollBar::add-page:vertical, #Mainfrm QScrollBar::sub-page:vertical {"
      " background: none; }"));

  createOverflowButton();
  lblc = new LabelButton(tr("&Connect"), QStringLiteral("lblc"), tr("Connects the viewed bot to its server"), this);
  lbld = new LabelButton(tr("&Disconnect"), QStringLiteral("lbld"), tr("Disconnects the viewed bot"), this);
  lblo = new LabelButton(tr("&Options"), QStringLiteral("lblo"), tr("Opens the viewed bot's settings"), this);
  lblnb = new LabelButton(tr("&New Bot"), QStringLiteral("lblnb"), tr("Adds a bot"), this);
  lblcb = new LabelButton(tr("Change &Bot"), QStringLiteral("lblcb"),
                          tr("Opens the menu of bots, to pick the one to view"), this);
  connect(lblc, &LabelButton::clicked, this, &Mainfrm::lblc_Click);
  connect(lbld, &LabelButton::clicked, this, &Mainfrm::lbld_Click);
  connect(lblo, &LabelButton::clicked, this, &Mainfrm::lblo_Click);
  connect(lblnb, &LabelButton::clicked, this, &Mainfrm::lblnb_Click);
  connect(lblcb, &LabelButton::clicked, this, &Mainfrm::lblcb_Click);
  placeButtons();

  RTBc = new QTextEdit(this);
  RTBc->setObjectName(QStringLiteral("RTBc"));
  RTBc->setReadOnly(true);
  RTBc->setAcceptRichText(false);
  RTBc->setUndoRedoEnabled(false);
  // Chat is laid out and drawn without text shaping where the script needs
  // none (Latin and the like): every line is shaped when written and again
  // when drawn, a large part of what a line costs. Scripts that need shaping
  // still get it.
  QFont chatFont = controlFont();
  chatFont.setStyleStrategy(QFont::PreferNoShaping);
  RTBc->setFont(chatFont);
  // Opaque, the view scrolls what is already drawn and paints only the new lines.
  new OpaqueViewport(*RTBc);
  // The scroll bar, which moves with every frame, covers all it paints: the
  // window behind it need not be painted first.
  RTBc->verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
  RTBc->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse);
  // Every line runs in the window's direction: a name or a text in a
  // right-to-left script would otherwise turn its whole line around.
  QTextOption lines = RTBc->document()->defaultTextOption();
  lines.setTextDirection(layoutDirection());
  RTBc->document()->setDefaultTextOption(lines);
  RTBc->viewport()->installEventFilter(this);
  RTBc->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(RTBc, &QTextEdit::customContextMenuRequested, this, &Mainfrm::RTBc_ContextMenu);

  txtchan = new QLineEdit(this);
  txtchan->setObjectName(QStringLiteral("txtchan"));
  txtchan->setReadOnly(true);
  txtchan->setFont(controlFont());
  txtchan->resize(twips(2775), twips(285));
  connect(txtchan, &QLineEdit::textChanged, this, &Mainfrm::updateWindowTitle);

  lstusers = new QListWidget(this);
  lstusers->setObjectName(QStringLiteral("lstusers"));
  lstusers->setIconSize(ImageList::kSize);
  lstusers->setItemDelegate(new UserListDelegate(lstusers));
  lstusers->setFont(controlFont());
  lstusers->resize(twips(2775), lstusers->height());

  social_ = std::make_unique<SocialTabs>(*this);

  txtsend = new QLineEdit(this);
  txtsend->setObjectName(QStringLiteral("txtsend"));
  txtsend->setFont(controlFont());
  txtsend->resize(txtsend->width(), twips(285));
  txtsend->installEventFilter(this);
  txtsend->setPlaceholderText(
      tr("Type here and press Enter to chat.  /ping HOST, /dns NAME, "
         "/profile NAME run here; other / commands go to the server."));
}

void Mainfrm::createMenu() {
  mnupop = new QMenu(this);
  mnupop->setObjectName(QStringLiteral("mnupop"));
  mnucb1.append(nullptr);
  createRemoveBotItem();
}

void Mainfrm::addMenuItem(qint16 bot) {
  auto* item = new QAction(QString::number(bot), mnupop);
  mnupop->insertAction(mnupop->actions().value(mnucb1.size() - 1), item);  // above the separator and Remove Bot
  item->setObjectName(QStringLiteral("mnucb1"));
  connect(item, &QAction::triggered, this, [this, bot] { mnucb1_Click(bot); });
  mnucb1.append(item);
}

void Mainfrm::addComponent() {
  const int index = int(conn.size());
  Quorvane* component = makeComponent(this);
  conn.append(component);
  presenter->attach(*component, index);
  social_->attach(*component, qint16(index + 1));
  scripts_->botAdded(qint16(index + 1));
}

void Mainfrm::loadWindow(const QString& iniFileName) {
  CurrentBot = 1;
  BotCount = 1;
  Bots.resize(2);
  Settings.resize(2);
  antiIdle.resize(2);
  addComponent();
  addMenuItem(1);
  Ini.FileName = iniFileName;
  Settings[1] = LoadBotSettings(Ini, 1);
  SaveBotSettings(Ini, 1, Settings[1]);
  restoreBots();
  showSetUpHint();
  updateWindowTitle();
  // Once the window runs, with the folders a caller set: the scripts first, so
  // that they see the bots that connect on start log on.
  QTimer::singleShot(0, this, [this] { scripts_->start(); });
  QTimer::singleShot(0, this, &Mainfrm::connectOnStart);
}

void Mainfrm::AddChat(const ChatLine& pairs) {
  chat_view::addChat(*RTBc, pairs);
  announceLine(pairs);
}

ChatLine Mainfrm::TimestampEntry() const {
  // Every event of every bot records one, so it is formatted by hand: "[hh:mm:ss] ".
  const QTime now = clock();
  if (!now.isValid()) return {{colours::White, QStringLiteral("[] ")}};
  const auto two = [](int n) { return std::array<QChar, 2>{QChar(u'0' + n / 10), QChar(u'0' + n % 10)}; };
  const auto h = two(now.hour()), m = two(now.minute()), sec = two(now.second());
  const QChar text[] = {u'[', h[0], h[1], u':', m[0], m[1], u':', sec[0], sec[1], u']', u' '};
  return {{colours::White, QString(text, std::size(text))}};
}

void Mainfrm::AddTimestamp() {
  if (CurrentBot < 1 || CurrentBot >= Settings.size() || !Settings[CurrentBot].DisplayTimestamp) return;
  chat_view::appendRuns(*RTBc, TimestampEntry());
}

void Mainfrm::setClock(std::function<QTime()> c) { clock = std::move(c); }

void Mainfrm::startAntiIdle(qint16 bot) {
  QTimer*& timer = antiIdle[bot];
  if (!timer) {
    timer = new QTimer(this);
    timer->setInterval(kAntiIdleInterval);
    connect(timer, &QTimer::timeout, this, [this, bot] { AntiIdleTick(bot); });
  }
  timer->start();
}

void Mainfrm::stopAntiIdle(qint16 bot) {
  if (bot >= 1 && bot < antiIdle.size() && antiIdle[bot]) antiIdle[bot]->stop();
}

bool Mainfrm::antiIdleRunning(qint16 bot) const {
  return bot >= 1 && bot < antiIdle.size() && antiIdle[bot] && antiIdle[bot]->isActive();
}

void Mainfrm::AntiIdleTick(qint16 bot) {
  if (Bots[bot].connected && !Settings[bot].AntiIdle.isEmpty()) {
    conn[bot - 1]->Send(Settings[bot].AntiIdle.toUtf8());
    return;
  }
  stopAntiIdle(bot);
}

QString Mainfrm::shownChannel(qint16 bot) const {
  const QString& channel = Bots[bot].channel;
  return channel == u"Disconnected" ? tr("Disconnected") : shownText(channel);
}

void Mainfrm::showChannelWithCount() {
  txtchan->setText(shownChannel(CurrentBot) + QStringLiteral(" (") + QString::number(lstusers->count()) +
                   QLatin1Char(')'));
}

void Mainfrm::lblc_Click() {
  if (CurrentBot < 1) return;
  connectBot(CurrentBot);
}

void Mainfrm::connectBot(qint16 n) {
  if (n < 1 || n > BotCount || Bots[n].removed) return;
  Settings[n] = LoadBotSettings(Ini, n);
  if (!hasServerAndAccount(Settings[n])) {
    recordLine(n, wholeLine(colours::Ochre, setUpHint()));
    return;
  }
  if (lacksRealmCharacter(Settings[n])) {
    // No realm takes a logon without a character: nothing is sent.
    recordLine(n, wholeLine(colours::Red, tr("This bot connects to a Diablo II realm but names no realm "
                                             "character: enter one in Options under \"Realm Char\", or "
                                             "untick \"Connect to realms\". Not connecting.")));
    return;
  }
  if (readPasswordThenConnect(n)) return;  // Connect goes on once the keyring answers
  connectComponent(n, Settings[n].Password);
}

void Mainfrm::connectComponent(qint16 n, const QString& password) {
  Quorvane& c = *conn[n - 1];
  c.setBNLSBotID(kBNLSBotID);
  c.setBNLSBotPassword(kBNLSBotPassword);
  QCoreApplication::processEvents();
  if (Bots[n].connected && c.Connected()) endSessionForReconnect(n);
  const BotSettings& s = Settings[n];
  c.setCDKey(s.CDKey.toUtf8());
  c.setLODKey(s.LoDCDKey.toUtf8());
  c.setProduct(s.Product.toUtf8());
  c.setHomeChannel(s.HomeChannel.toUtf8());
  c.setPassword(password.toUtf8());
  c.setUsername(s.Username.toUtf8());
  c.setCharacter(s.RealmChar.toUtf8());
  c.setRealm(s.Realm.toUtf8());
  c.setUseRealm(s.ConnectToRealm);
  c.setServer(s.Server.toUtf8());
  // An empty field means the component's own server, also after another was used.
  c.setBNLSServer(s.BNLSServer.isEmpty() ? Quorvane::DefaultBNLSServer : s.BNLSServer.toUtf8());
  c.setLocalHashing(s.LocalHashing);
  c.setSendQueue(true);
  c.setKeepAlive(kKeepAliveSeconds);
  useReconnector(n, s.ReconnectOnDisc);
  c.setLogonTimeout(kLogonTimeout);
  keepers_->configure(n);
  c.setProxy(s.Proxy.toUtf8());
  c.Disconnect();
  social_->botDisconnected(n);
  logonPacer->Connect(&c);
}

void Mainfrm::lbld_Click() {
  if (CurrentBot < 1) return;
  const qint16 n = CurrentBot;
  if (quorvane::Reconnector* reconnector = reconnectorOf(n)) reconnector->Stop();
  logonPacer->Cancel(conn[n - 1]);
  conn[n - 1]->Disconnect();
  Bots[n].channel = QStringLiteral("Disconnected");
  Bots[n].ClearUserList();
  social_->botDisconnected(n);
  stopAntiIdle(n);
  lstusers->clear();
  txtchan->setText(tr("Disconnected"));
  const ChatLine line{{colours::White, tr("Disconnected bot %1").arg(n) + QLatin1String(kLineEnd)}};
  AddTimestamp();
  AddChat(line);
  keepInChatLog(n, line);
}

void Mainfrm::lblo_Click() {
  if (CurrentBot < 1) return;
  openOptionsDialog(CurrentBot);
}

void Mainfrm::lblnb_Click() {
  if (BotCount == std::numeric_limits<qint16>::max()) return;
  const qint16 n = createBot();
  addMenuItem(n);
  Settings[n] = LoadBotSettings(Ini, n);
  SaveBotSettings(Ini, n, Settings[n]);
  // The user made it to set it up: it is shown at once.
  mnucb1_Click(n);
  AddTimestamp();
  AddChat(wholeLine(colours::White, tr("Loaded a new bot: bot %1. Its settings are in Options.").arg(n)));
}

qint16 Mainfrm::createBot() {
  Bots.resize(BotCount + 2);
  Settings.resize(BotCount + 2);
  antiIdle.resize(BotCount + 2);
  addComponent();
  ++BotCount;
  Bots[BotCount].channel = QStringLiteral("Disconnected");
  return BotCount;
}

void Mainfrm::lblcb_Click() {
  if (BotCount == 0) return;
  refreshBotMenu();
  // Under the caption, the viewed bot's entry active: Enter keeps it, arrows move.
  mnupop->popup(menuPlace(lblcb));
  if (CurrentBot < mnucb1.size()) mnupop->setActiveAction(mnucb1[CurrentBot]);
}

void Mainfrm::mnucb1_Click(qint16 bot) {
  if (bot == CurrentBot || bot < 1 || bot > BotCount || Bots[bot].removed) return;
  CurrentBot = bot;
  Bots[bot].FillUserList(*lstusers, ImgLst);
  social_->showBot(bot);
  Bots[bot].FillChat(*RTBc, Settings[bot].DisplayTimestamp);
  showChannelWithCount();
  showWaiting();
  AddTimestamp();
  AddChat({{colours::Green, tr("Now viewing bot %1").arg(bot) + QLatin1String(kLineEnd)}});
  clearUnread(bot);
  updateWindowTitle();
  setUpHintInView = false;  // the view was filled afresh
  showSetUpHint();
  if (needsSetUp(bot)) {
    AddChat(wholeLine(colours::Ochre, setUpHint()));
    setUpHintInView = true;
  }
}

int Mainfrm::twips(int value) const { return value * logicalDpiX() / 1440; }

void Mainfrm::layoutControls() {
  if (isMinimized()) return;
  const QRect s = rect();
  const int inputHeight = txtsend->height();
  const int inputTop = s.height() - inputHeight - twips(60);
  txtsend->setGeometry(s.left() + twips(60), inputTop, std::max(0, s.width() - twips(120)), inputHeight);
  const int listWidth = lstusers->width();
  const int listLeft = s.width() - listWidth - twips(60);
  const int chanHeight = txtchan->height();
  txtchan->setGeometry(listLeft, s.top() + twips(550), listWidth, chanHeight);
  // The tabs over the lists: the channel's users, friends, clan.
  const int listsTop = s.top() + twips(650) + chanHeight;
  social_->place(QRect(listLeft, listsTop, listWidth, std::max(0, inputTop - twips(110) - listsTop)));
  RTBc->setGeometry(s.left() + twips(60), s.top() + twips(550), std::max(0, listLeft - twips(120)),
                    std::max(0, inputTop - twips(670)));
  chat_view::scrollToEnd(*RTBc);
  fitButtons();
}

void Mainfrm::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  layoutControls();
}

void Mainfrm::closeEvent(QCloseEvent* event) {
  saveWindowPlace();
  for (qint16 bot = 1; bot <= BotCount; ++bot) stopAntiIdle(bot);
  closeOptionsDialog();
  if (usersForm) usersForm->close();
  if (whisperForm) whisperForm->close();
  flushChatLogs();
  QWidget::closeEvent(event);
}

}  // namespace dravel

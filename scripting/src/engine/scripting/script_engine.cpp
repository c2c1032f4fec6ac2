// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/script_engine.h"

#include "scripting/prelude.h"
#include "scripting/script_api.h"
#include "scripting/watchdog.h"

#include <QFile>
#include <QFileInfo>
#include <QJSEngine>
#include <QPointer>
#include <QTimer>

#include <cmath>
#include <utility>

namespace scripting {

namespace {

// The largest script file read.
constexpr qint64 kMaxFile = 1024 * 1024;

}  // namespace

// Both rate windows start at construction, so the first second is counted from then.
ScriptEngine::ScriptEngine(QString path, EngineHost& host, int limitMs)
    : m_path(std::move(path)),
      m_name(QFileInfo(m_path).fileName()),
      // Not a path: nothing the engine resolves against it names a file.
      m_url(QStringLiteral("script:") + m_name),
      m_host(host),
      m_limitMs(limitMs) {
  m_window.start();
  m_sendWindow.start();
}

ScriptEngine::~ScriptEngine() {
  // The timers are stopped first, and the JavaScript engine is reset here because m_api is
  // declared after it and would otherwise be destroyed first while the engine still wraps it.
  dropTimers();
  m_engine.reset();
}

// A timer whose timeout handler is on the stack is released and deleted later. Every other timer
// is destroyed by clear().
void ScriptEngine::dropTimers() {
  for (auto& [id, timer] : m_timers) {
    timer->stop();
    // The timer whose handler runs now goes once it has returned.
    if (timer.get() == m_firing) timer.release()->deleteLater();
  }
  m_timers.clear();
}

// The size is checked before reading, and the read is capped at kMaxFile as well. The prelude is
// evaluated and then called with the natives and the global object; if evaluation gives something
// that is not a function, that value itself is checked and reported.
bool ScriptEngine::load() {
  QFile file(m_path);
  QString why;
  if (!file.open(QIODevice::ReadOnly)) {
    why = file.errorString();
  } else if (file.size() > kMaxFile) {
    why = QStringLiteral("larger than %1 bytes").arg(kMaxFile);
  }
  if (!why.isEmpty()) {
    stop(m_name + QStringLiteral(": cannot be read: ") + why);
    return false;
  }
  const QString source = QString::fromUtf8(file.read(kMaxFile));

  m_engine = std::make_unique<QJSEngine>();
  m_api = std::make_unique<ScriptApi>(*this);
  // C++ ownership keeps the JavaScript garbage collector from deleting the object that m_api's
  // unique_ptr owns.
  QJSEngine::setObjectOwnership(m_api.get(), QJSEngine::CppOwnership);
  QJSValue natives = m_engine->newQObject(m_api.get());
  const QJSValue build = m_engine->evaluate(prelude(), QStringLiteral("prelude"));
  m_calls = build.isCallable() ? build.call({natives, m_engine->globalObject()}) : build;
  if (!m_calls.isObject() || m_calls.isError()) {
    stop(m_name + QStringLiteral(": the script API failed to start: ") + m_calls.toString());
    return false;
  }
  m_userCall = m_calls.property(QStringLiteral("user"));
  m_plainCall = m_calls.property(QStringLiteral("plain"));
  m_timerCall = m_calls.property(QStringLiteral("timer"));
  m_commandCall = m_calls.property(QStringLiteral("command"));

  QJSValue result;
  QString failure;
  // The source runs under m_url, which lets describe() find the script's own frames. The error is
  // described inside the watch because describe can run the script's toString.
  const bool interrupted = watched([&] {
    result = m_engine->evaluate(source, m_url);
    if (result.isError() && !m_engine->isInterrupted()) failure = describe(result);
  });
  if (interrupted) {
    stop(QStringLiteral("%1: stopped: it ran longer than %2 ms while loading").arg(m_name).arg(m_limitMs));
    return false;
  }
  if (result.isError()) {
    stop(failure);
    return false;
  }
  return true;
}

template <typename Work>
bool ScriptEngine::watched(Work work) {
  Watchdog& watchdog = m_host.watchdog();
  // Calls from inside a call run under the outer one's watch.
  if (m_depth++ == 0) watchdog.arm(m_engine.get());
  work();
  bool interrupted = false;
  if (--m_depth == 0) interrupted = watchdog.disarm();
  // An interruption counts whether the watchdog reports it on disarm or the engine is still marked
  // interrupted.
  return interrupted || m_engine->isInterrupted();
}

QJSValue ScriptEngine::call(QJSValue function, const QJSValueList& args, int bot) {
  if (m_stopped) return {};
  // The outer bot is restored afterwards, so a nested call does not leave its bot in place for
  // messages from the outer handler.
  const int outerBot = std::exchange(m_currentBot, bot);
  QJSValue result;
  QString failure;
  const bool interrupted = watched([&] {
    result = function.call(args);
    if (result.isError() && !m_engine->isInterrupted()) failure = describe(result);
  });
  // Problems are told for the bot whose handler ran.
  if (interrupted && m_depth == 0) {
    stop(QStringLiteral("%1: stopped until it is loaded again: a handler ran longer than %2 ms")
             .arg(m_name)
             .arg(m_limitMs));
  } else if (!interrupted && result.isError()) {
    message(ScriptMessage::Kind::Problem, failure);
  }
  m_currentBot = outerBot;
  return interrupted || result.isError() ? QJSValue() : result;
}

void ScriptEngine::userEvent(const QString& event, int bot, const ChannelUser& user, const QJSValue& text) {
  if (!listens(event)) return;
  // The arguments go in the order event, bot, name, product, flags, ping, description, text.
  call(m_userCall, {event, bot, user.name, user.product, user.flags, user.ping, user.description, text}, bot);
}

void ScriptEngine::plainEvent(const QString& event, int bot, const QJSValueList& args) {
  if (!listens(event)) return;
  QJSValueList all{event, bot};
  all.append(args);
  call(m_plainCall, all, bot);
}

void ScriptEngine::recordEvent(const QString& event, int bot, const QVariantMap& record) {
  if (!listens(event)) return;
  call(m_plainCall, {event, bot, m_engine->toScriptValue(record)}, bot);
}

// Names are looked up exactly as given; addCommand stores them in lower case. A stopped engine
// offers no commands.
std::optional<keeper::ExtraCommand> ScriptEngine::command(const QString& name) const {
  if (m_stopped) return std::nullopt;
  const auto it = m_commands.find(name);
  if (it == m_commands.end()) return std::nullopt;
  return keeper::ExtraCommand{it->second.name.toUtf8(), it->second.rank, it->second.help.toUtf8()};
}

std::vector<keeper::ExtraCommand> ScriptEngine::commands() const {
  std::vector<keeper::ExtraCommand> list;
  if (m_stopped) return list;
  // The dereference holds because every key in m_commands is found by command() while the engine
  // is not stopped.
  for (const auto& [key, command] : m_commands) list.push_back(*this->command(key));
  return list;
}

QByteArray ScriptEngine::runCommand(const QString& name, int bot, const ChannelUser& asker, const QString& args) {
  if (m_stopped || !m_commands.contains(name)) return {};
  QJSValue user = m_engine->newArray(5);
  user.setProperty(0, asker.name);
  user.setProperty(1, asker.product);
  user.setProperty(2, asker.flags);
  user.setProperty(3, asker.ping);
  user.setProperty(4, asker.description);
  // A failed or interrupted handler gives undefined, which yields an empty answer; a string answer
  // is cut to kMaxAnswer characters before UTF-8 encoding.
  const QJSValue answer = call(m_commandCall, {name, bot, user, args}, bot);
  // The prelude made it a string: reading it runs nothing of the script's.
  return answer.isString() ? answer.toString().left(kMaxAnswer).toUtf8() : QByteArray();
}

void ScriptEngine::stop(const QString& why) {
  // Told whatever the script printed before: it happens once a load.
  if (!m_stopped) m_host.report({ScriptMessage::Kind::Problem, m_currentBot, m_name, why});
  m_stopped = true;
  // Calling changed() lets the runner's state drop this script and its commands.
  m_host.changed();
  dropTimers();
  m_commands.clear();
  m_events.clear();
}

void ScriptEngine::problem(const QJSValue& error) {
  // An interrupted engine unwinds through the script's handlers: that is told once, by call().
  if (m_engine && m_engine->isInterrupted()) return;
  const QString text = describe(error);
  // Interrupted while the script's own toString ran: half a description is not told.
  if (m_engine->isInterrupted()) return;
  message(ScriptMessage::Kind::Problem, text);
}

void ScriptEngine::message(ScriptMessage::Kind kind, const QString& text) {
  if (m_window.elapsed() >= 1000) {
    m_window.restart();
    m_messagesInWindow = 0;
  }
  if (++m_messagesInWindow > kMessagesPerSecond) {
    if (m_messagesInWindow == kMessagesPerSecond + 1) {
      m_host.report({ScriptMessage::Kind::Problem, m_currentBot, m_name,
                     QStringLiteral("%1: more than %2 lines in a second; the rest of this second's are dropped")
                         .arg(m_name)
                         .arg(kMessagesPerSecond)});
    }
    return;
  }
  // A problem's text is the script's own (an error's message): as long as a printed line at most.
  m_host.report(
      {kind, m_currentBot, m_name, text.size() > kMaxPrint ? text.left(kMaxPrint) + QStringLiteral("...") : text});
}

// "dice.js:12: TypeError: ...", the line being the script's own deepest one:
// an error a native throws for a call in the script has the prelude's line.
QString ScriptEngine::describe(const QJSValue& error) const {
  QString line;
  if (error.isError() || error.isObject()) {
    const QStringList frames = error.property(QStringLiteral("stack")).toString().split(u'\n');
    for (const QString& frame : frames) {
      const qsizetype at = frame.indexOf(m_url);
      if (at < 0) continue;
      // From the first frame naming the script, the text after "script:dice.js:" up to the next
      // colon is taken: a frame ending in "script:dice.js:12:5" gives "12".
      line = frame.mid(at + m_url.size() + 1).section(u':', 0, 0);
      break;
    }
    if (line.isEmpty() && error.property(QStringLiteral("fileName")).toString().endsWith(m_url)) {
      line = error.property(QStringLiteral("lineNumber")).toString();
    }
  }
  // A thrown value that is not an Error, such as a string, is marked "uncaught".
  const QString text = error.isError() ? error.toString() : QStringLiteral("uncaught ") + error.toString();
  return line.isEmpty() ? m_name + QStringLiteral(": ") + text : m_name + u':' + line + QStringLiteral(": ") + text;
}

void ScriptEngine::startTimer(int id, double ms, bool repeat) {
  // The count includes every live timer, so at kMaxTimers even reusing an existing id throws.
  if (int(m_timers.size()) >= kMaxTimers) {
    return throwError(QStringLiteral("%1: at most %2 timers at once").arg(m_name).arg(kMaxTimers));
  }
  // NaN and infinities become 0, and other values are clamped to between 0 and one day. A
  // repeating timer waits at least kMinIntervalMs, so a repeat of 0 runs every 10 ms; a single
  // shot of 0 fires on the next turn of the event loop.
  const double bounded = std::isfinite(ms) ? std::clamp(ms, 0.0, 24.0 * 3600 * 1000) : 0.0;
  auto timer = std::make_unique<QTimer>();
  timer->setSingleShot(!repeat);
  timer->setInterval(repeat ? std::max(int(bounded), kMinIntervalMs) : int(bounded));
  QTimer* raw = timer.get();
  QObject::connect(raw, &QTimer::timeout, raw, [this, id, repeat, raw] {
    // This keeps the engine alive until the handler returns, even if the runner lets go of it
    // meanwhile.
    const std::shared_ptr<ScriptEngine> keep = shared_from_this();
    QTimer* const outer = std::exchange(m_firing, raw);
    // A single shot leaves the map before its handler runs, so the script may reuse the id from
    // inside the handler; the timer object is deleted later, after this lambda.
    if (!repeat) {
      if (auto done = m_timers.extract(id)) done.mapped().release()->deleteLater();
    }
    call(m_timerCall, {id}, -1);
    m_firing = outer;
  });
  timer->start();
  // Assigning to an id already present destroys that id's earlier timer.
  m_timers[id] = std::move(timer);
}

void ScriptEngine::stopTimer(int id) {
  const auto it = m_timers.find(id);
  // An unknown id is ignored.
  if (it == m_timers.end()) return;
  it->second->stop();
  // A timer may stop itself from its own handler.
  if (it->second.get() == m_firing) it->second.release()->deleteLater();
  m_timers.erase(it);
}

bool ScriptEngine::mayOnlySend(int n, const char* what) {
  if (m_sendWindow.elapsed() >= 1000) {
    m_sendWindow.restart();
    m_linesInWindow = 0;
  }
  // The check is all or nothing: with 45 lines used this second, a request for 6 fails and takes
  // nothing, while a request for 5 succeeds.
  if (m_linesInWindow + n > kLinesPerSecond) {
    throwError(
        QStringLiteral("%1: more than %2 lines in a second; not sent").arg(QLatin1String(what)).arg(kLinesPerSecond));
    return false;
  }
  m_linesInWindow += n;
  return true;
}

void ScriptEngine::throwError(const QString& text) {
  // Before load() has made an engine there is nothing to throw into, and the call does nothing.
  if (m_engine) m_engine->throwError(text);
}

}  // namespace scripting

// SPDX-License-Identifier: GPL-3.0-or-later
#include "child_servers.h"

#include "event_wait.h"

namespace soak {

namespace {

// The first line of a report: "==PID==ERROR: AddressSanitizer: ...", "... runtime error: ...".
bool isSanitizerReport(const QByteArray& line) {
  // A line counts when it holds both "ERROR: " and "Sanitizer", or holds "runtime error:". Other
  // lines of the same report match neither and are not counted.
  return (line.contains("ERROR: ") && line.contains("Sanitizer")) || line.contains("runtime error:");
}

}  // namespace

// A child still running when the host goes away is killed. The host then waits at most five
// seconds for it to end.
ChildServers::~ChildServers() {
  if (m_process.state() == QProcess::NotRunning) return;
  m_process.kill();
  m_process.waitForFinished(5000);
}

// Standard error is connected before the process starts, so nothing the child writes there at once
// is left unread.
bool ChildServers::start(const QString& program, int servers, int timeoutS, quint32 seed, QByteArray* error) {
  connect(&m_process, &QProcess::readyReadStandardError, this, &ChildServers::readErrors);
  m_process.start(program, {"--serve", QString::number(servers), QString::number(timeoutS), QString::number(seed)});
  if (!m_process.waitForStarted(10000)) {
    *error = "the servers' child did not start: " + m_process.errorString().toLocal8Bit();
    return false;
  }
  // The ports line has 30 seconds to arrive. runUntil stops as soon as a whole line is buffered or
  // the child ended, and the check below catches a missing line and a wrong one alike.
  const qint64 until = steadyMs() + 30000;
  runUntil([&] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, until);
  const QByteArrayList words = m_process.readLine().trimmed().split(' ');
  // With two servers the line must be "ports A B C D": 1 + 2·2 = 5 words.
  if (words.value(0) != "ports" || words.size() != 1 + 2 * servers) {
    *error = "the servers' child said no ports";
    return false;
  }
  // Word 1+2i is server i's BNLS port and word 2+2i its chat port. For server 1 these are words 3
  // and 4.
  for (int i = 0; i < servers; ++i)
    m_addresses.append({"127.0.0.1:" + words[1 + 2 * i], "127.0.0.1:" + words[2 + 2 * i]});
  // Replies are handled by the signal only once the ports line is taken. The call below reads any
  // lines that came with the ports line, which would raise no further signal.
  connect(&m_process, &QProcess::readyReadStandardOutput, this, &ChildServers::readReplies);
  readReplies();
  return true;
}

void ChildServers::send(const QByteArray& command) { m_process.write(command + '\n'); }

void ChildServers::restart(int refuseMs) { send("restart " + QByteArray::number(refuseMs)); }

void ChildServers::kill(int oneIn) { send("kill " + QByteArray::number(oneIn)); }

void ChildServers::flood(int intervalMs, int perTick, int forMs) {
  send("flood " + QByteArray::number(intervalMs) + ' ' + QByteArray::number(perTick) + ' ' + QByteArray::number(forMs));
}

bool ChildServers::report(Report* report, int timeoutMs) {
  // Clearing first drops whatever a report that timed out left half filled.
  m_reported = false;
  m_report = {};
  send("report");
  // On a timeout, *report is left untouched.
  if (!runUntil([&] { return m_reported; }, steadyMs() + timeoutMs)) return false;
  *report = std::exchange(m_report, {});
  return true;
}

void ChildServers::readReplies() {
  while (m_process.canReadLine()) {
    QByteArray line = m_process.readLine();
    // canReadLine ensured each line read here ends in a newline, so chop removes just that.
    line.chop(1);
    reply(line);
  }
}

void ChildServers::reply(const QByteArray& line) {
  // The verb is the text before the first blank. With no blank, left(-1) gives the whole line and
  // rest is empty.
  const qsizetype blank = line.indexOf(' ');
  const QByteArray verb = line.left(blank);
  const QByteArray rest = blank < 0 ? QByteArray() : line.mid(blank + 1);
  if (verb == "line") {
    // SERVER BOT TEXT: the text may hold blanks of its own.
    const qsizetype afterServer = rest.indexOf(' ');
    const qsizetype afterBot = afterServer < 0 ? -1 : rest.indexOf(' ', afterServer + 1);
    // A line with fewer than three fields is dropped.
    if (afterBot < 0) return;
    m_report.lines.append({rest.left(afterServer).toInt(), rest.mid(afterServer + 1, afterBot - afterServer - 1),
                           rest.mid(afterBot + 1)});
  } else if (verb == "accept") {
    const QByteArrayList words = rest.split(' ');
    // A missing word reads as empty, so it becomes 0 or false.
    m_report.accepts.append({words.value(0).toInt(), words.value(1) == "bnet", words.value(2).toLongLong()});
  } else if (verb == "reported") {
    m_report.listening = rest.toInt();
    m_reported = true;
  } else if (verb == "dropped") {
    emit dropped(rest.toInt());
  } else if (verb == "killed") {
    QByteArrayList words = rest.split(' ');
    // The first word is the count, so only the names remain.
    words.removeFirst();
    emit killed(words);
  } else if (verb == "flooding") {
    emit flooding(rest.toInt());
  }
}

void ChildServers::readErrors() {
  m_errors += m_process.readAllStandardError();
  // Only whole lines are taken. An unfinished tail stays in m_errors until the next chunk arrives
  // or finish runs.
  for (qsizetype end = m_errors.indexOf('\n'); end >= 0; end = m_errors.indexOf('\n')) {
    const QByteArray line = m_errors.left(end);
    m_errors.remove(0, end + 1);
    m_errorLines.append(line);
    if (isSanitizerReport(line)) ++m_sanitizerReports;
  }
}

int ChildServers::finish(int timeoutMs) {
  // Closing standard input is how the child is told to end: its read then returns nothing.
  m_process.closeWriteChannel();
  const bool ended = m_process.waitForFinished(timeoutMs);
  // Both outputs are drained once more, since the last output may have arrived with no signal
  // handled for it.
  readReplies();
  readErrors();
  // Trailing text without a newline is still kept as a line, and still checked.
  if (!m_errors.isEmpty()) {
    m_errorLines.append(m_errors);
    if (isSanitizerReport(m_errors)) ++m_sanitizerReports;
    m_errors.clear();
  }
  if (!ended) {
    m_process.kill();
    m_process.waitForFinished(5000);
    return -1;
  }
  // After a crash the exit code means nothing, so -1 is returned.
  return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
}

}  // namespace soak

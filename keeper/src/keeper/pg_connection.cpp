// SPDX-License-Identifier: GPL-3.0-or-later
#include "keeper/pg_connection.h"

#include "keeper/users_store_address.h"

#include <QtEndian>

#include <libpq-fe.h>

namespace keeper {

namespace {

// Type numbers the server knows its built-in types by.
constexpr unsigned kByteaOid = 17;
constexpr unsigned kInt8Oid = 20;
constexpr unsigned kTextOid = 25;

}  // namespace

// Pointers and lengths are rebuilt from all of values_ after each push, so they always match the
// vector's current elements; the explicit lengths are what keep zero bytes from cutting a value.
void PgParams::Add(QByteArray value, unsigned type, int format) {
  values_.push_back(std::move(value));
  types_.push_back(type);
  formats_.push_back(format);
  pointers_.clear();
  lengths_.clear();
  for (const QByteArray& v : values_) {
    pointers_.push_back(v.constData());
    lengths_.push_back(int(v.size()));
  }
}

// Format 1 sends the bytes raw as binary bytea.
PgParams& PgParams::Bytes(const QByteArray& bytes) {
  Add(bytes, kByteaOid, 1);
  return *this;
}

// Sent as UTF-8 in binary format, which for text is the bytes themselves.
PgParams& PgParams::Text(const QString& text) {
  Add(text.toUtf8(), kTextOid, 1);
  return *this;
}

// Format 0 sends the number as decimal text that the server parses as int8: 42 goes as "42".
PgParams& PgParams::Integer(qint64 value) {
  Add(QByteArray::number(value), kInt8Oid, 0);
  return *this;
}

PgResult::~PgResult() { PQclear(result_); }

// Clears this object's own result before taking the other's; moving onto itself does nothing.
PgResult& PgResult::operator=(PgResult&& other) noexcept {
  if (this != &other) {
    PQclear(result_);
    result_ = other.result_;
    other.result_ = nullptr;
  }
  return *this;
}

int PgResult::Rows() const { return result_ ? PQntuples(result_) : 0; }

// PQcmdTuples gives the count as a string, empty for statements without a row count, which
// toLongLong reads as 0.
qint64 PgResult::Changed() const { return result_ ? QByteArray(PQcmdTuples(result_)).toLongLong() : 0; }

// A row or column out of range counts as null, so Bytes gives empty and Integer gives 0 instead of
// reading past the result.
bool PgResult::IsNull(int row, int column) const {
  return !result_ || row >= Rows() || column >= PQnfields(result_) || PQgetisnull(result_, row, column);
}

QByteArray PgResult::Bytes(int row, int column) const {
  if (IsNull(row, column)) return {};
  return QByteArray(PQgetvalue(result_, row, column), PQgetlength(result_, row, column));
}

// Run asks for binary results, so an integer column arrives as big-endian bytes of its width, 2, 4
// or 8; any other length, such as a text column, reads as 0.
qint64 PgResult::Integer(int row, int column) const {
  if (IsNull(row, column)) return 0;
  const auto* data = reinterpret_cast<const uchar*>(PQgetvalue(result_, row, column));
  switch (PQgetlength(result_, row, column)) {
    case 2: return qFromBigEndian<qint16>(data);
    case 4: return qFromBigEndian<qint32>(data);
    case 8: return qFromBigEndian<qint64>(data);
    default: return 0;
  }
}

// The address is parsed first only to learn its password for OneLine; an address libpq cannot
// parse fails before any connection is tried.
bool PgConnection::Connect(const QString& address, QString* reason, bool* unreachable) {
  Close();
  *unreachable = false;
  const QByteArray conninfo = address.toUtf8();
  password_.clear();
  address_ = address;
  char* parseError = nullptr;
  if (PQconninfoOption* options = PQconninfoParse(conninfo.constData(), &parseError)) {
    for (PQconninfoOption* o = options; o->keyword; ++o) {
      if (qstrcmp(o->keyword, "password") == 0 && o->val) password_ = o->val;
    }
    PQconninfoFree(options);
  } else {
    *reason = QStringLiteral("not a valid address (%1)").arg(OneLine(parseError ? parseError : "unreadable"));
    PQfreemem(parseError);
    return false;
  }
  const QByteArray timeout = QByteArray::number(kConnectTimeoutS);
  // Later keywords win: the address may set its own timeout and name, never the encoding.
  const char* const keywords[] = {"connect_timeout", "fallback_application_name", "dbname", "client_encoding", nullptr};
  const char* const values[] = {timeout.constData(), "quorvane keeper", conninfo.constData(), "UTF8", nullptr};
  // The final 1 makes libpq read the dbname value, the whole address, as a connection string of
  // its own, whose keywords override the ones before it.
  conn_ = PQconnectdbParams(keywords, values, 1);
  // The server's notices (a shutdown's farewell among them) are not for standard error.
  if (conn_)
    PQsetNoticeProcessor(
        conn_, [](void*, const char*) {}, nullptr);
  if (conn_ && PQstatus(conn_) == CONNECTION_OK) return true;
  // A null connection from libpq means it could not allocate one.
  const QString why = OneLine(conn_ ? PQerrorMessage(conn_) : "out of memory");
  // The server answered but would not have us: a wrong password, no such
  // role or database. A bad address reaches no server at all.
  const bool refused =
      why.contains(QLatin1String("authentication failed")) || why.contains(QLatin1String("does not exist")) ||
      why.contains(QLatin1String("no password supplied")) || why.contains(QLatin1String("no pg_hba.conf entry")) ||
      why.contains(QLatin1String("permission denied"));
  // Unreachable only when the message shows a connection attempt or a failed host lookup and no
  // sign of refusal: "connection to server ... password authentication failed" is tried and
  // refused, so not unreachable.
  const bool tried = why.contains(QLatin1String("connection to server")) ||
                     why.contains(QLatin1String("could not translate host name"));
  *unreachable = tried && !refused;
  *reason = why;
  // Closes the half-made connection so Open() reports false afterwards.
  Close();
  return false;
}

void PgConnection::Close() {
  if (conn_) PQfinish(conn_);
  conn_ = nullptr;
}

bool PgConnection::Open() const { return conn_ && PQstatus(conn_) == CONNECTION_OK; }

int PgConnection::Socket() const { return conn_ ? PQsocket(conn_) : -1; }

int PgConnection::BackendPid() const { return conn_ ? PQbackendPID(conn_) : 0; }

// The final 1 asks for binary results, as PgResult::Integer expects; on success the result moves
// into *result, otherwise answer's destructor clears it.
bool PgConnection::Run(const char* sql, const PgParams& params, PgResult* result, QString* reason, bool* lost) {
  *lost = false;
  if (!Open()) {
    *lost = true;
    *reason = QStringLiteral("not connected");
    return false;
  }
  PgResult answer(
      PQexecParams(conn_, sql, params.Count(), params.Types(), params.Values(), params.Lengths(), params.Formats(), 1));
  const ExecStatusType status = PQresultStatus(answer.Raw());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    if (result) *result = std::move(answer);
    return true;
  }
  *lost = PQstatus(conn_) != CONNECTION_OK;
  const char* message = PQresultErrorMessage(answer.Raw());
  *reason = OneLine(message && *message ? message : PQerrorMessage(conn_));
  return false;
}

// PQexec takes several statements in one string but no parameters, and its result is not kept.
bool PgConnection::Script(const char* sql, QString* reason, bool* lost) {
  *lost = false;
  if (!Open()) {
    *lost = true;
    *reason = QStringLiteral("not connected");
    return false;
  }
  const PgResult answer(PQexec(conn_, sql));
  const ExecStatusType status = PQresultStatus(answer.Raw());
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
  *lost = PQstatus(conn_) != CONNECTION_OK;
  const char* message = PQresultErrorMessage(answer.Raw());
  *reason = OneLine(message && *message ? message : PQerrorMessage(conn_));
  return false;
}

// Consumes what has arrived without blocking; notices whose backend pid is this connection's own,
// from its own writes, are dropped, and each PGnotify is freed.
bool PgConnection::TakeNotices(std::vector<QByteArray>* fromOthers, QString* reason) {
  if (!Open() || !PQconsumeInput(conn_) || PQstatus(conn_) != CONNECTION_OK) {
    *reason = OneLine(conn_ ? PQerrorMessage(conn_) : "not connected");
    return false;
  }
  const int self = PQbackendPID(conn_);
  while (PGnotify* notice = PQnotifies(conn_)) {
    if (notice->be_pid != self) fromOthers->emplace_back(notice->extra ? notice->extra : "");
    PQfreemem(notice);
  }
  return true;
}

// Collapses the text to one line, drops one leading "ERROR: " and one "FATAL: ", and turns an
// empty message into "no reason given".
QString PgConnection::OneLine(const char* text) const {
  QString line = QString::fromUtf8(text).simplified();
  if (line.startsWith(QLatin1String("ERROR: "))) line = line.mid(7);
  if (line.startsWith(QLatin1String("FATAL: "))) line = line.mid(7);
  // libpq quotes an address it cannot read: whole, password and all.
  if (!address_.isEmpty()) line.replace(address_, ShownAddress(address_));
  // The password is replaced even where it appears apart from the address.
  if (!password_.isEmpty()) line.replace(QString::fromUtf8(password_), QStringLiteral("(password)"));
  if (line.isEmpty()) line = QStringLiteral("no reason given");
  return line;
}

}  // namespace keeper

// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct pg_conn;
struct pg_result;

namespace keeper {

// The values of one statement's $1, $2, ...: bytes and text go as they are
// (never cut at a zero byte), numbers as decimal text.
class PgParams {
public:
  PgParams& Bytes(const QByteArray& bytes);
  PgParams& Text(const QString& text);
  PgParams& Integer(qint64 value);

  int Count() const { return int(values_.size()); }
  const unsigned* Types() const { return types_.data(); }
  const char* const* Values() const { return pointers_.data(); }
  const int* Lengths() const { return lengths_.data(); }
  const int* Formats() const { return formats_.data(); }

private:
  void Add(QByteArray value, unsigned type, int format);

  std::vector<QByteArray> values_;
  std::vector<unsigned> types_;
  std::vector<const char*> pointers_;
  std::vector<int> lengths_;
  std::vector<int> formats_;
};

// A statement's result, its columns read in binary form.
class PgResult {
public:
  explicit PgResult(pg_result* result = nullptr) : result_(result) {}
  ~PgResult();
  PgResult(PgResult&& other) noexcept : result_(other.result_) { other.result_ = nullptr; }
  PgResult& operator=(PgResult&& other) noexcept;
  PgResult(const PgResult&) = delete;
  PgResult& operator=(const PgResult&) = delete;

  pg_result* Raw() const { return result_; }
  int Rows() const;
  // The number of rows an INSERT, UPDATE or DELETE touched.
  qint64 Changed() const;
  bool IsNull(int row, int column) const;
  QByteArray Bytes(int row, int column) const;
  QString Text(int row, int column) const { return QString::fromUtf8(Bytes(row, column)); }
  // A smallint, integer or bigint column; 0 for anything else.
  qint64 Integer(int row, int column) const;

private:
  pg_result* result_;
};

// One connection to a PostgreSQL server through libpq, used from one thread.
// Every failure comes back as one line without the password in it.
class PgConnection {
public:
  // Connects (blocking, for at most kConnectTimeoutS); on false *reason says why
  // and *unreachable whether the server could not be reached at all (as
  // opposed to refusing us: a wrong password, no such database).
  bool Connect(const QString& address, QString* reason, bool* unreachable);
  void Close();
  ~PgConnection() { Close(); }

  bool Open() const;
  pg_conn* Raw() const { return conn_; }
  int Socket() const;
  int BackendPid() const;

  // Runs one statement (its own transaction unless one is open); false with
  // *reason on failure, *lost telling whether the connection went with it.
  bool Run(const char* sql, const PgParams& params, PgResult* result, QString* reason, bool* lost);
  bool Run(const char* sql, QString* reason, bool* lost) { return Run(sql, PgParams(), nullptr, reason, lost); }
  // Runs several statements without parameters, as one string.
  bool Script(const char* sql, QString* reason, bool* lost);

  // Reads what the server sent meanwhile without waiting; appends the payloads
  // of the notices from other connections. False when the connection is lost.
  bool TakeNotices(std::vector<QByteArray>* fromOthers, QString* reason);

  static constexpr int kConnectTimeoutS = 10;

private:
  QString OneLine(const char* text) const;

  pg_conn* conn_ = nullptr;
  QString address_;
  QByteArray password_;  // from the address: kept out of every line given back
};

}  // namespace keeper

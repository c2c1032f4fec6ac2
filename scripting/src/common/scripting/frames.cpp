// SPDX-License-Identifier: GPL-3.0-or-later
#include "scripting/frames.h"

#include <QtEndian>

namespace scripting {

namespace {

// Writes the value most significant byte first: i32(1) appends 00 00 00 01.
template <typename T>
void appendBig(QByteArray& out, T value) {
  char bytes[sizeof(T)];
  qToBigEndian(value, bytes);
  out.append(bytes, sizeof(T));
}

}  // namespace

FrameWriter& FrameWriter::u8(quint8 value) {
  m_body.append(char(value));
  return *this;
}

FrameWriter& FrameWriter::i32(qint32 value) {
  appendBig(m_body, value);
  return *this;
}

FrameWriter& FrameWriter::i64(qint64 value) {
  appendBig(m_body, value);
  return *this;
}

// The length counts UTF-8 bytes, not characters: "é" writes 00 00 00 02, then its two bytes.
FrameWriter& FrameWriter::text(const QString& value) {
  const QByteArray utf8 = value.toUtf8();
  appendBig(m_body, quint32(utf8.size()));
  m_body.append(utf8);
  return *this;
}

// The count of texts, then each one as text() writes it.
FrameWriter& FrameWriter::texts(const QStringList& values) {
  appendBig(m_body, quint32(values.size()));
  for (const QString& value : values) text(value);
  return *this;
}

// The body is copied behind its 4-byte length and the writer keeps it, so frame() gives the same
// bytes each time it is called.
QByteArray FrameWriter::frame() const {
  QByteArray out;
  out.reserve(4 + m_body.size());
  appendBig(out, quint32(m_body.size()));
  out.append(m_body);
  return out;
}

// Returns a pointer to the next n bytes and moves past them. Comparing n with what is left, rather
// than adding m_at + n, cannot overflow. Once a take fails, m_ok stays false and every later take
// fails too, so each field after it reads zero or empty.
const char* FrameReader::take(qsizetype n) {
  if (!m_ok || n < 0 || n > m_body.size() - m_at) {
    m_ok = false;
    return nullptr;
  }
  const char* at = m_body.constData() + m_at;
  m_at += n;
  return at;
}

quint8 FrameReader::u8() {
  const char* at = take(1);
  return at ? quint8(*at) : 0;
}

qint32 FrameReader::i32() {
  const char* at = take(4);
  return at ? qFromBigEndian<qint32>(at) : 0;
}

qint64 FrameReader::i64() {
  const char* at = take(8);
  return at ? qFromBigEndian<qint64>(at) : 0;
}

QString FrameReader::text() {
  const char* size = take(4);
  if (!size) return {};
  // The length is read unsigned, so a value above 2^31 stays positive and simply fails take().
  const qsizetype n = qFromBigEndian<quint32>(size);
  const char* at = take(n);
  return at ? QString::fromUtf8(at, n) : QString();
}

QStringList FrameReader::texts() {
  const char* size = take(4);
  if (!size) return {};
  const quint32 n = qFromBigEndian<quint32>(size);
  QStringList list;
  // Each text takes at least its length's four bytes.
  if (n > quint64(m_body.size() - m_at) / 4) {
    m_ok = false;
    return list;
  }
  for (quint32 i = 0; i < n && m_ok; ++i) list.append(text());
  // A text that fails partway discards the texts already read.
  return m_ok ? list : QStringList();
}

void FrameSplitter::feed(const QByteArray& bytes) {
  if (m_broken) return;
  // What was taken goes before the buffer grows again.
  if (m_at > 0 && m_at >= m_buffer.size() / 2) {
    m_buffer.remove(0, m_at);
    m_at = 0;
  }
  m_buffer.append(bytes);
}

std::optional<QByteArray> FrameSplitter::next() {
  if (m_broken || m_buffer.size() - m_at < 4) return std::nullopt;
  const quint32 size = qFromBigEndian<quint32>(m_buffer.constData() + m_at);
  // The length is checked before waiting for the body, so a huge length cannot make the buffer
  // grow. Broken is permanent: feed ignores later bytes and next gives nothing.
  if (size > kMaxFrame) {
    m_broken = true;
    m_buffer.clear();
    m_at = 0;
    return std::nullopt;
  }
  // A partial frame leaves m_at where it is; the same header is read again after the next feed.
  if (m_buffer.size() - m_at - 4 < qsizetype(size)) return std::nullopt;
  QByteArray body = m_buffer.mid(m_at + 4, size);
  m_at += 4 + size;
  // When everything is consumed, the buffer is emptied instead of compacted later.
  if (m_at == m_buffer.size()) {
    m_buffer.clear();
    m_at = 0;
  }
  return body;
}

}  // namespace scripting

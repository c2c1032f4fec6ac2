// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace scripting {

// The frames between a script host and its runner: a 32-bit length (big-endian),
// then that many bytes. A frame's fields are written one after another:
// integers big-endian, texts as a 32-bit length and UTF-8.
class FrameWriter {
public:
  FrameWriter& u8(quint8 value);
  FrameWriter& i32(qint32 value);
  FrameWriter& i64(qint64 value);
  FrameWriter& text(const QString& value);
  FrameWriter& texts(const QStringList& values);
  // The frame with its length in front.
  QByteArray frame() const;

private:
  QByteArray m_body;
};

// Reads a frame's fields. Reading past the end, or a length beyond what is
// left, reads zero or empty and marks the frame bad: nothing is read from
// outside the frame and no length makes it allocate more than the frame holds.
class FrameReader {
public:
  explicit FrameReader(const QByteArray& body) : m_body(body) {}
  quint8 u8();
  qint32 i32();
  qint64 i64();
  QString text();
  QStringList texts();
  // Every field read was whole, and nothing is left over.
  bool ok() const { return m_ok && m_at == m_body.size(); }

private:
  const char* take(qsizetype n);

  const QByteArray& m_body;
  qsizetype m_at = 0;
  bool m_ok = true;
};

// Cuts a byte stream into frames. A length beyond the largest frame is a broken
// stream: from then on it gives no frame.
class FrameSplitter {
public:
  static constexpr qsizetype kMaxFrame = 16 * 1024 * 1024;

  void feed(const QByteArray& bytes);
  // The next whole frame's body, if one has come.
  std::optional<QByteArray> next();
  bool broken() const { return m_broken; }

private:
  QByteArray m_buffer;
  qsizetype m_at = 0;
  bool m_broken = false;
};

}  // namespace scripting

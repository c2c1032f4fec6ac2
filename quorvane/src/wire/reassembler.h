// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>

namespace quorvane {

// Cuts a received byte stream into whole frames by the WORD length field that
// every frame carries (the length counts the whole frame, header included).
class Reassembler {
public:
  struct Format {
    int headerSize;    // smallest valid frame
    int lengthOffset;  // where the WORD length sits
    int minBuffered;   // bytes needed before the length is read
  };
  // 0xFF, ID, WORD length. A lone 4-byte frame waits for one more byte.
  static constexpr Format Bnet{4, 2, 5};
  // WORD length, ID. A lone 3-byte frame waits for one more byte.
  static constexpr Format Realm{3, 0, 4};
  // WORD length, ID; a message is handled as soon as it is whole.
  static constexpr Format BNLS{3, 0, 3};

  enum class Result { Frame, NeedMore, Invalid };

  explicit Reassembler(Format format) : m_format(format) {}

  void append(const QByteArray& bytes);
  // Takes the next whole frame into `frame`. Invalid means the stream holds a
  // length no frame can have (shorter than the header, or 0x8000 and more):
  // `frame` then holds the header that carried it, and the buffer is dropped,
  // since nothing after it can be trusted.
  Result next(QByteArray& frame);
  // The ID and the length field of a header `next` found invalid.
  quint8 idOf(const QByteArray& header) const;
  qint32 lengthOf(const QByteArray& header) const;
  void clear();
  qsizetype buffered() const { return m_buffer.size() - m_start; }

private:
  Format m_format;
  QByteArray m_buffer;
  qsizetype m_start = 0;  // consumed bytes at the front, dropped lazily
};

}  // namespace quorvane

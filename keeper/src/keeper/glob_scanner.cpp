#include "keeper/glob_scanner.h"

namespace keeper {

namespace {

char Fold(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

}  // namespace

GlobScanner::GlobScanner(const QByteArray& pattern) {
  for (char c : pattern) {
    if (c == '*' && text_.endsWith('*')) continue;
    text_ += Fold(c);
  }
  const qsizetype first = text_.indexOf('*');
  star_ = first >= 0;
  head_ = star_ ? first : text_.size();
  tail_ = star_ ? text_.size() - 1 - text_.lastIndexOf('*') : 0;
  minLength_ = text_.size() - text_.count('*');
  const qsizetype stop = text_.size() - tail_ - 1;
  for (qsizetype at = head_ + 1; star_ && at < stop;) {
    const qsizetype length = text_.indexOf('*', at) - at;
    if (length > 64) {
      pieces_.clear();
      whole_.emplace(pattern);
      return;
    }
    pieces_.push_back({length, 0});
    for (qsizetype i = 0; i < length; ++i) {
      const char c = text_[at + i];
      if (c == '?' || classOf_[quint8(c)]) continue;
      classOf_[quint8(c)] = quint8(classes_);
      if (c >= 'a' && c <= 'z') classOf_[quint8(c - 'a' + 'A')] = quint8(classes_);
      ++classes_;
    }
    at += length + 1;
  }
  // The masks, piece after piece, once every class is known.
  masks_.assign(std::size_t(qsizetype(pieces_.size()) * classes_), 0);
  qsizetype at = head_ + 1;
  for (std::size_t k = 0; k < pieces_.size(); ++k) {
    Piece& piece = pieces_[k];
    piece.masks = qsizetype(k) * classes_;
    quint64 anyByte = 0;
    for (qsizetype i = 0; i < piece.length; ++i) {
      if (text_[at + i] == '?') anyByte |= quint64(1) << i;
    }
    for (qsizetype c = 0; c < classes_; ++c) masks_[std::size_t(piece.masks + c)] = anyByte;
    for (qsizetype i = 0; i < piece.length; ++i) {
      const char c = text_[at + i];
      if (c != '?') masks_[std::size_t(piece.masks + classOf_[quint8(c)])] |= quint64(1) << i;
    }
    at += piece.length + 1;
  }
}

bool GlobScanner::PieceAt(qsizetype piece, qsizetype length, const char* text) const {
  const char* p = text_.constData() + piece;
  for (qsizetype i = 0; i < length; ++i) {
    if (p[i] != '?' && p[i] != Fold(text[i])) return false;
  }
  return true;
}

bool GlobScanner::Matches(const QByteArray& text) const {
  if (whole_) {
    positions_.Assign(text);
    return whole_->Matches(positions_);
  }
  const qsizetype n = text.size();
  const char* t = text.constData();
  if (!star_) return n == text_.size() && PieceAt(0, n, t);
  if (n < minLength_) return false;
  if (!PieceAt(0, head_, t) || !PieceAt(text_.size() - tail_, tail_, t + n - tail_)) return false;
  const qsizetype end = n - tail_;
  qsizetype at = head_;
  for (const Piece& piece : pieces_) {
    const quint64 whole = quint64(1) << (piece.length - 1);
    quint64 ends = 0;  // bit i: the piece's first i + 1 bytes end here
    qsizetype j = at;
    const quint64* masks = masks_.data() + piece.masks;
    for (; j < end && !(ends & whole); ++j) ends = ((ends << 1) | 1) & masks[classOf_[quint8(t[j])]];
    if (!(ends & whole)) return false;
    at = j;
  }
  return true;
}

}  // namespace keeper

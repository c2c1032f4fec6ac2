// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFont>
#include <QHash>
#include <QSize>
#include <QStyledItemDelegate>

#include <utility>

class QStyle;

namespace dravel {

// Draws and measures the user list's entries as the standard delegate does
// (their text as shownText shows a list entry), and remembers each name's
// size. The list lays out all its entries again after every change, and
// measuring 2,000 names each time would be most of what a busy channel costs it.
class UserListDelegate : public QStyledItemDelegate {
public:
  using QStyledItemDelegate::QStyledItemDelegate;

  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  // An entry holds the name as the server sent it (completion and commands use
  // it); it is drawn as shownText draws a list entry.
  QString displayText(const QVariant& value, const QLocale& locale) const override;

private:
  // A size holds for a text and an image as long as the list's font, image
  // size and style stay the same.
  using Key = std::pair<QString, qint64>;  // text, image (0 for none)
  static constexpr qsizetype kMaxRemembered = 4096;

  mutable QHash<Key, QSize> m_sizes;
  mutable QFont m_font;
  mutable QSize m_imageSize;
  mutable const QStyle* m_style = nullptr;
};

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/user_list_delegate.h"

#include "tools/display_text.h"

#include <QIcon>
#include <QWidget>

namespace dravel {

QSize UserListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  // Wrapped text, and entries that set more than a text and an image, are measured every time.
  if (option.features & QStyleOptionViewItem::WrapText) return QStyledItemDelegate::sizeHint(option, index);
  for (const int role : {int(Qt::SizeHintRole), int(Qt::FontRole), int(Qt::CheckStateRole), int(Qt::TextAlignmentRole)})
    if (index.data(role).isValid()) return QStyledItemDelegate::sizeHint(option, index);
  const QVariant image = index.data(Qt::DecorationRole);
  if (image.isValid() && image.userType() != QMetaType::QIcon) return QStyledItemDelegate::sizeHint(option, index);

  const QStyle* style = option.widget ? option.widget->style() : nullptr;
  if (option.font != m_font || option.decorationSize != m_imageSize || style != m_style ||
      m_sizes.size() > kMaxRemembered) {
    m_sizes.clear();
    m_font = option.font;
    m_imageSize = option.decorationSize;
    m_style = style;
  }
  const Key key{index.data(Qt::DisplayRole).toString(),
                image.isValid() ? qvariant_cast<QIcon>(image).cacheKey() : qint64(0)};
  if (const auto found = m_sizes.constFind(key); found != m_sizes.cend()) return *found;
  const QSize size = QStyledItemDelegate::sizeHint(option, index);
  m_sizes.insert(key, size);
  return size;
}

QString UserListDelegate::displayText(const QVariant& value, const QLocale& locale) const {
  // Before the standard delegate would turn a line break into a break of its own.
  if (value.userType() == QMetaType::QString) return shownText(value.toString(), TextPlace::OwnLine);
  return QStyledItemDelegate::displayText(value, locale);
}

}  // namespace dravel

// SPDX-License-Identifier: LGPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <initializer_list>

namespace quorvane {

// One value for a template placeholder: a text, or a number written in decimal.
// A text is not copied: it must outlive the call, as an argument list does.
class FormatValue {
public:
  FormatValue(const QByteArray& t) : m_text(t) {}
  FormatValue(QByteArrayView t) : m_text(t) {}
  FormatValue(const char* t) : m_text(t) {}
  FormatValue(qint64 n) : m_number(QByteArray::number(n)) {}
  FormatValue(int n) : m_number(QByteArray::number(n)) {}
  QByteArrayView text() const { return m_number.isNull() ? m_text : QByteArrayView(m_number); }

private:
  QByteArrayView m_text;
  QByteArray m_number;
};

// Appends `templ` to `output` with its placeholders filled. "%S" counts as "%s";
// each value in turn replaces the first "%s" of the text built so far, so a
// "%s" inside a value is filled by the next value, and a "%s" left without a
// value stays as it is. Up to eight values are used.
void AppendFormatted(QByteArray& output, QByteArrayView templ, std::initializer_list<FormatValue> values = {});

}  // namespace quorvane

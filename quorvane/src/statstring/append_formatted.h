#pragma once

#include <QByteArray>

#include <initializer_list>

namespace quorvane {

// One value for a template placeholder: a text, or a number written in decimal.
struct FormatValue {
  FormatValue(const QByteArray& t) : text(t) {}
  FormatValue(const char* t) : text(t) {}
  FormatValue(qint64 n) : text(QByteArray::number(n)) {}
  FormatValue(int n) : text(QByteArray::number(n)) {}
  QByteArray text;
};

// Appends `templ` to `output` with its placeholders filled. "%S" counts as "%s";
// each value in turn replaces the first "%s" of the text built so far, so a
// "%s" inside a value is filled by the next value, and a "%s" left without a
// value stays as it is. Up to eight values are used.
void AppendFormatted(QByteArray& output, const QByteArray& templ, std::initializer_list<FormatValue> values = {});

}  // namespace quorvane

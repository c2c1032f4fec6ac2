// SPDX-License-Identifier: LGPL-3.0-or-later
#include "statstring/append_formatted.h"

#include <cstring>

namespace quorvane {

namespace {

constexpr qsizetype kMaxValues = 8;

bool isPlaceholder(const char* at, const char* end) {
  return at + 1 < end && at[0] == '%' && (at[1] == 's' || at[1] == 'S');
}

// The filling as the rule says it: a working copy, each value replacing the
// first "%s" of the text built so far.
void appendByReplacing(QByteArray& output, QByteArrayView templ, std::initializer_list<FormatValue> values) {
  QByteArray working = templ.toByteArray();
  working.replace("%S", "%s");
  qsizetype used = 0;
  for (const FormatValue& value : values) {
    if (used++ == kMaxValues) break;
    const qsizetype at = working.indexOf("%s");
    if (at < 0) break;
    working.replace(at, 2, value.text());
  }
  output.append(working);
}

}  // namespace

// When no value holds a '%' and every '%' of the template starts a
// placeholder, the first "%s" left is always the template's next one, so the
// text is written in one pass, straight into the output.
void AppendFormatted(QByteArray& output, QByteArrayView templ, std::initializer_list<FormatValue> values) {
  for (const FormatValue& value : values)
    if (value.text().indexOf('%') >= 0) return appendByReplacing(output, templ, values);
  const char* at = templ.data();
  const char* const end = at + templ.size();
  for (const char* p = at; p < end; ++p)
    if (*p == '%' && !isPlaceholder(p, end)) return appendByReplacing(output, templ, values);

  const FormatValue* next = values.begin();
  qsizetype used = 0;
  while (at < end) {
    const char* percent = static_cast<const char*>(std::memchr(at, '%', static_cast<size_t>(end - at)));
    if (!percent) {
      output.append(at, end - at);
      break;
    }
    output.append(at, percent - at);
    if (next != values.end() && used < kMaxValues) {
      output.append(next->text());
      ++next;
      ++used;
    } else {
      output.append("%s", 2);
    }
    at = percent + 2;
  }
}

}  // namespace quorvane

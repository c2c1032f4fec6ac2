#include "statstring/append_formatted.h"

namespace quorvane {

void AppendFormatted(QByteArray& output, const QByteArray& templ, std::initializer_list<FormatValue> values) {
  constexpr qsizetype maxValues = 8;
  QByteArray working = templ;
  working.replace("%S", "%s");
  qsizetype used = 0;
  for (const FormatValue& value : values) {
    if (used++ == maxValues) break;
    const qsizetype at = working.indexOf("%s");
    if (at < 0) break;
    working.replace(at, 2, value.text);
  }
  output.append(working);
}

}  // namespace quorvane

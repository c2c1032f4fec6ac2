#include "settings/ini_file.h"

#include "settings/text_decoding.h"

#include <QFile>
#include <QSaveFile>

#include <optional>

namespace dravel {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The file as lines without their terminators, and how to write it back.
struct IniText {
  QList<QByteArray> lines;
  QByteArray eol = "\n";
  bool bom = false;
};

enum class ReadResult { Read, Missing, Unreadable };

ReadResult readIni(const QString& fileName, IniText& text) {
  QFile file(fileName);
  if (!file.exists()) {
    return ReadResult::Missing;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    return ReadResult::Unreadable;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    return ReadResult::Unreadable;
  }
  if (bytes.startsWith(kUtf8Bom)) {
    text.bom = true;
    bytes.remove(0, kUtf8Bom.size());
  }
  const qsizetype firstBreak = bytes.indexOf('\n');
  if (firstBreak > 0 && bytes.at(firstBreak - 1) == '\r') {
    text.eol = "\r\n";
  }
  text.lines = bytes.split('\n');
  if (!text.lines.isEmpty() && text.lines.constLast().isEmpty()) {
    text.lines.removeLast();  // the break after the last line ends it, it opens no new one
  }
  for (QByteArray& line : text.lines) {
    if (line.endsWith('\r')) {
      line.chop(1);
    }
  }
  return ReadResult::Read;
}

QByteArray joinIni(const IniText& text) {
  QByteArray bytes = text.bom ? kUtf8Bom : QByteArray();
  for (const QByteArray& line : text.lines) {
    bytes += line;
    bytes += text.eol;
  }
  return bytes;
}

// The name of a "[name]" line (blanks around the line and the name ignored).
std::optional<QString> sectionOf(const QByteArray& line) {
  const QByteArray trimmed = line.trimmed();
  if (!trimmed.startsWith('[')) {
    return std::nullopt;
  }
  qsizetype close = trimmed.indexOf(']');
  if (close < 0) {
    close = trimmed.size();
  }
  return decodeText(trimmed.mid(1, close - 1).trimmed());
}

// The key of a "key=value" line, or nothing for lines without "=" and comments.
std::optional<QString> keyOf(const QByteArray& line) {
  const qsizetype eq = line.indexOf('=');
  if (eq < 0 || line.trimmed().startsWith(';')) {
    return std::nullopt;
  }
  return decodeText(line.left(eq).trimmed());
}

bool sameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

// Lines [begin, end) of the first section named `name`; begin is the line after
// its header. Nothing when the file has no such section.
struct Range {
  qsizetype begin;
  qsizetype end;
};

std::optional<Range> findSection(const QList<QByteArray>& lines, const QString& name) {
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const std::optional<QString> section = sectionOf(lines[i]);
    if (!section || !sameName(*section, name)) {
      continue;
    }
    qsizetype end = i + 1;
    while (end < lines.size() && !sectionOf(lines[end])) {
      ++end;
    }
    return Range{i + 1, end};
  }
  return std::nullopt;
}

std::optional<qsizetype> findKey(const QList<QByteArray>& lines, Range section, const QString& key) {
  for (qsizetype i = section.begin; i < section.end; ++i) {
    const std::optional<QString> k = keyOf(lines[i]);
    if (k && sameName(*k, key)) {
      return i;
    }
  }
  return std::nullopt;
}

QString cut(const QString& value) {
  if (value.size() <= INIFile::kMaxValueLength) {
    return value;
  }
  qsizetype length = INIFile::kMaxValueLength;
  if (value.at(length - 1).isHighSurrogate()) {
    --length;  // never split a character
  }
  return value.left(length);
}

QByteArray oneLine(const QString& text) {
  QByteArray bytes = text.toUtf8();
  bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
  return bytes;
}

bool writeIni(const QString& fileName, const QByteArray& bytes, bool created) {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  if (created) {
    // The file holds passwords and CD-keys.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  if (file.write(bytes) != bytes.size()) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

}  // namespace

QString INIFile::GetString(const QString& EntryName, const QString& DefaultValue) const {
  IniText text;
  if (readIni(FileName, text) == ReadResult::Read) {
    if (const std::optional<Range> section = findSection(text.lines, SectionName)) {
      if (const std::optional<qsizetype> line = findKey(text.lines, *section, EntryName)) {
        const QByteArray& bytes = text.lines[*line];
        return cut(decodeText(bytes.mid(bytes.indexOf('=') + 1).trimmed()));
      }
    }
  }
  return cut(DefaultValue);
}

bool INIFile::WriteString(const QString& KeyName, const QString& Value) const {
  IniText text;
  const ReadResult read = readIni(FileName, text);
  if (read == ReadResult::Unreadable) {
    return false;  // rewriting it from nothing would lose what it holds
  }
  const QByteArray original = joinIni(text);
  const QByteArray entry = oneLine(KeyName) + '=' + oneLine(Value);

  if (const std::optional<Range> section = findSection(text.lines, SectionName)) {
    if (const std::optional<qsizetype> line = findKey(text.lines, *section, KeyName)) {
      QByteArray& old = text.lines[*line];
      old = old.left(old.indexOf('=')).trimmed() + '=' + oneLine(Value);
    } else {
      // After the section's last non-blank line, so blank lines before the next header stay.
      qsizetype at = section->end;
      while (at > section->begin && text.lines[at - 1].trimmed().isEmpty()) {
        --at;
      }
      text.lines.insert(at, entry);
    }
  } else {
    if (!text.lines.isEmpty() && !text.lines.constLast().trimmed().isEmpty()) {
      text.lines.append(QByteArray());
    }
    text.lines.append('[' + oneLine(SectionName) + ']');
    text.lines.append(entry);
  }

  const QByteArray bytes = joinIni(text);
  if (read == ReadResult::Read && bytes == original) {
    return true;
  }
  return writeIni(FileName, bytes, read == ReadResult::Missing);
}

}  // namespace dravel

// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ini_file.h"

#include "settings/text_decoding.h"

#include <QFile>
#include <QSaveFile>
#include <QStringDecoder>

#include <optional>

namespace dravel {

namespace {

const QByteArray kUtf8Bom("\xEF\xBB\xBF");

// The file as lines, each without its terminator but remembering it, so that
// every line not written to goes back byte for byte.
struct IniText {
  QList<QByteArray> lines;
  QList<QByteArray> ends;  // each line's own terminator: "\r\n", "\n" or "" for a last line without one
  QByteArray eol = "\n";   // for new lines: the file's first line break
  bool bom = false;
  bool eightBit = false;  // some line is not UTF-8: the file is in the classic 8-bit code page

  void insert(qsizetype at, const QByteArray& line) {
    if (at > 0 && ends[at - 1].isEmpty()) ends[at - 1] = eol;  // the line before it now ends
    lines.insert(at, line);
    ends.insert(at, eol);
  }
};

bool isUtf8(const QByteArray& bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString decoded = utf8.decode(bytes);  // decoding happens on conversion to QString
  return !utf8.hasError();
}

enum class ReadResult { Read, Missing, Unreadable };

ReadResult readIni(const QString& fileName, IniText& text, QString* error = nullptr) {
  QFile file(fileName);
  if (!file.exists()) {
    return ReadResult::Missing;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = file.errorString();
    return ReadResult::Unreadable;
  }
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = file.errorString();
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
  const bool lastEnded = bytes.endsWith('\n');
  for (qsizetype i = 0; i < text.lines.size(); ++i) {
    QByteArray& line = text.lines[i];
    const bool ended = i + 1 < text.lines.size() || lastEnded;
    if (ended && line.endsWith('\r')) {
      line.chop(1);
      text.ends.append("\r\n");
    } else {
      text.ends.append(ended ? "\n" : "");
    }
    if (!text.eightBit && !isUtf8(line)) text.eightBit = true;
  }
  return ReadResult::Read;
}

QByteArray joinIni(const IniText& text) {
  QByteArray bytes = text.bom ? kUtf8Bom : QByteArray();
  for (qsizetype i = 0; i < text.lines.size(); ++i) {
    bytes += text.lines[i];
    bytes += text.ends[i];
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

// A file of the classic programs keeps its code page: a value goes in as
// Windows-1252 where every character has a byte there, so those programs read it.
QByteArray oneLine(const QString& text, bool eightBit) {
  std::optional<QByteArray> classic = eightBit ? encodeWindows1252(text) : std::nullopt;
  // Bytes that also read as UTF-8 would come back as other text ("Ã©" as "é").
  const bool readsBack = classic && (!isUtf8(*classic) || *classic == text.toUtf8());
  QByteArray bytes = readsBack ? *classic : text.toUtf8();
  bytes.replace('\r', QByteArray()).replace('\n', QByteArray());
  return bytes;
}

bool writeIni(const QString& fileName, const QByteArray& bytes, bool created, QString* error) {
  QSaveFile file(fileName);
  const auto failed = [&] {
    if (error) *error = file.errorString();
    return false;
  };
  if (!file.open(QIODevice::WriteOnly)) {
    return failed();
  }
  if (created) {
    // The file holds passwords and CD-keys.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  }
  if (file.write(bytes) != bytes.size()) {
    const bool reported = failed();
    file.cancelWriting();
    return reported;
  }
  return file.commit() || failed();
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

bool INIFile::SectionExists() const {
  IniText text;
  return readIni(FileName, text) == ReadResult::Read && findSection(text.lines, SectionName).has_value();
}

bool INIFile::WriteString(const QString& KeyName, const QString& Value, QString* error) const {
  IniText text;
  const ReadResult read = readIni(FileName, text, error);
  if (read == ReadResult::Unreadable) {
    return false;  // rewriting it from nothing would lose what it holds
  }
  const QByteArray original = joinIni(text);
  const QByteArray value = oneLine(Value, text.eightBit);
  const QByteArray entry = oneLine(KeyName, text.eightBit) + '=' + value;

  if (const std::optional<Range> section = findSection(text.lines, SectionName)) {
    if (const std::optional<qsizetype> line = findKey(text.lines, *section, KeyName)) {
      QByteArray& old = text.lines[*line];
      const QByteArray oldValue = old.mid(old.indexOf('=') + 1);
      // The same text, however it is spelled in the file, keeps its bytes.
      if (decodeText(oldValue.trimmed()) != Value.trimmed()) {
        old = old.left(old.indexOf('=')).trimmed() + '=' + value;
      }
    } else {
      // After the section's last non-blank line, so blank lines before the next header stay.
      qsizetype at = section->end;
      while (at > section->begin && text.lines[at - 1].trimmed().isEmpty()) {
        --at;
      }
      text.insert(at, entry);
    }
  } else {
    if (!text.lines.isEmpty() && !text.lines.constLast().trimmed().isEmpty()) {
      text.insert(text.lines.size(), QByteArray());
    }
    text.insert(text.lines.size(), '[' + oneLine(SectionName, text.eightBit) + ']');
    text.insert(text.lines.size(), entry);
  }

  const QByteArray bytes = joinIni(text);
  if (read == ReadResult::Read && bytes == original) {
    return true;
  }
  return writeIni(FileName, bytes, read == ReadResult::Missing, error);
}

QStringList INIFile::SectionNames() const {
  IniText text;
  if (readIni(FileName, text) != ReadResult::Read) return {};
  QStringList names;
  for (const QByteArray& line : text.lines)
    if (const std::optional<QString> section = sectionOf(line)) names.append(*section);
  return names;
}

bool INIFile::RemoveSection(QString* error) const {
  IniText text;
  const ReadResult read = readIni(FileName, text, error);
  if (read == ReadResult::Missing) return true;
  if (read == ReadResult::Unreadable) return false;
  bool removed = false;
  while (const std::optional<Range> section = findSection(text.lines, SectionName)) {
    const qsizetype header = section->begin - 1;
    text.lines.remove(header, section->end - header);
    text.ends.remove(header, section->end - header);
    removed = true;
  }
  if (!removed) return true;
  return writeIni(FileName, joinIni(text), false, error);
}

}  // namespace dravel

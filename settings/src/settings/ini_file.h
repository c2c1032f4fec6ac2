#pragma once

#include <QString>

namespace dravel {

// Access to a settings file of [section] headers and key=value lines, with the
// semantics of the classic private-profile functions: section and key names
// compared without regard to case, values read back trimmed and cut to 254
// characters, a key replaced in place or appended to its section, the section
// and the file created when missing. Every call goes to the file; nothing is
// cached. Files are read as UTF-8, or as Windows-1252 where a line is not valid
// UTF-8, and written as UTF-8.
class INIFile {
public:
  QString FileName;
  QString SectionName;

  // The value of EntryName in SectionName, or DefaultValue when the file, the
  // section or the key does not exist. A key present with an empty value reads "".
  QString GetString(const QString& EntryName, const QString& DefaultValue) const;

  // Sets KeyName in SectionName. The file is replaced as a whole (a crash never
  // leaves half of it), and a new file is readable by its owner only. Line
  // breaks in the names or the value are dropped: they would split the line.
  // Returns false when the file could not be written; nothing is then changed.
  bool WriteString(const QString& KeyName, const QString& Value) const;

  static constexpr int kMaxValueLength = 254;
};

}  // namespace dravel

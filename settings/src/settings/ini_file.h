// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace dravel {

// Access to a settings file of [section] headers and key=value lines, with the
// semantics of the classic private-profile functions: section and key names
// compared without regard to case, values read back trimmed and cut to 254
// characters, a key replaced in place or appended to its section, the section
// and the file created when missing. Every call goes to the file; nothing is
// cached. Files are read as UTF-8, or as Windows-1252 where a line is not valid
// UTF-8. Lines that are not written to keep their bytes, line ends included; a
// written value goes in as Windows-1252 when the file already holds such text
// (one of the classic programs wrote it) and the value fits that code page,
// otherwise as UTF-8.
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
  // A key that already holds Value keeps its line as it is. Returns false when
  // the file could not be written (and why in *error); nothing is then changed.
  bool WriteString(const QString& KeyName, const QString& Value, QString* error = nullptr) const;

  // Whether the file holds a section named SectionName.
  bool SectionExists() const;

  // The names of the file's sections, in the file's order.
  QStringList SectionNames() const;

  // Removes section SectionName, its header and every line up to the next
  // header; the other lines keep their bytes. True when the file no longer
  // holds it (also when it never did); false when the file could not be
  // written (and why in *error), nothing then changed.
  bool RemoveSection(QString* error = nullptr) const;

  static constexpr int kMaxValueLength = 254;
};

}  // namespace dravel

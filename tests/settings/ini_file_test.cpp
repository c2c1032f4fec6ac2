// SPDX-License-Identifier: GPL-3.0-or-later
#include "settings/ini_file.h"
#include "kit/printers.h"
#include "kit/temp_ini.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include <sys/stat.h>

using dravel::INIFile;

namespace {

INIFile iniAt(const QString& path, const QString& section) {
  INIFile ini;
  ini.FileName = path;
  ini.SectionName = section;
  return ini;
}

unsigned modeOf(const QString& path) {
  struct stat st {};
  ::stat(QFile::encodeName(path).constData(), &st);
  return st.st_mode & 0777;
}

TEST(IniFile, MissingFileReadsDefaultsAndIsNotCreated) {
  TempIni t;
  const INIFile ini = iniAt(t.path, QStringLiteral("1"));
  EXPECT_EQ(ini.GetString(QStringLiteral("Server"), QStringLiteral("dflt")), QStringLiteral("dflt"));
  EXPECT_EQ(ini.GetString(QStringLiteral("Server"), QString()), QString());
  EXPECT_FALSE(QFileInfo::exists(t.path));
}

TEST(IniFile, FirstWriteCreatesOwnerOnlyFileWithSectionAndKey) {
  TempIni t;
  const INIFile ini = iniAt(t.path, QStringLiteral("1"));
  EXPECT_TRUE(ini.WriteString(QStringLiteral("Server"), QStringLiteral("x")));
  EXPECT_EQ(t.read(), QByteArray("[1]\nServer=x\n"));
  EXPECT_EQ(modeOf(t.path), 0600u);
}

TEST(IniFile, RewriteKeepsTheExistingFilesPermissions) {
  TempIni t;
  t.write("[1]\nServer=a\n");
  ASSERT_EQ(::chmod(QFile::encodeName(t.path).constData(), 0640), 0);
  EXPECT_TRUE(iniAt(t.path, QStringLiteral("1")).WriteString(QStringLiteral("Server"), QStringLiteral("b")));
  EXPECT_EQ(t.read(), QByteArray("[1]\nServer=b\n"));
  EXPECT_EQ(modeOf(t.path), 0640u);
}

// A file as a hand or another program may have written it.
const QByteArray kSample =
    "; settings\n"
    "stray=before any section\n"
    "[ 1 ]\n"
    "  Server =  host.example  \n"
    "Empty=\n"
    "Equals=a=b=c\n"
    "no equals sign here\n"
    ";Commented=yes\n"
    "Dup=first\n"
    "dup=second\n"
    "\n"
    "[Other]\n"
    "Server=other.example\n"
    "Latin=caf\xE9\n"
    "Utf8=caf\xC3\xA9\n";

struct ReadCase {
  const char* name;
  const char* section;
  const char* key;
  const char* fallback;
  QString expected;
};

class IniRead : public ::testing::TestWithParam<ReadCase> {};

TEST_P(IniRead, ReadsLikeThePrivateProfileCalls) {
  TempIni t;
  t.write(kSample);
  const ReadCase& c = GetParam();
  const INIFile ini = iniAt(t.path, QString::fromUtf8(c.section));
  EXPECT_EQ(ini.GetString(QString::fromUtf8(c.key), QString::fromUtf8(c.fallback)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IniRead,
    ::testing::Values(ReadCase{"trimmed", "1", "Server", "d", QStringLiteral("host.example")},
                      ReadCase{"keyInOtherCase", "1", "SERVER", "d", QStringLiteral("host.example")},
                      ReadCase{"sectionInOtherCase", "OTHER", "server", "d", QStringLiteral("other.example")},
                      ReadCase{"emptyValueBeatsDefault", "1", "Empty", "d", QString()},
                      ReadCase{"missingKey", "1", "Nope", "d", QStringLiteral("d")},
                      ReadCase{"missingSection", "9", "Server", "d", QStringLiteral("d")},
                      ReadCase{"textAfterFirstEquals", "1", "Equals", "d", QStringLiteral("a=b=c")},
                      ReadCase{"firstOfDuplicateKeys", "1", "DUP", "d", QStringLiteral("first")},
                      ReadCase{"keyBeforeAnySection", "", "stray", "d", QStringLiteral("d")},
                      ReadCase{"commentIsNoKey", "1", ";Commented", "d", QStringLiteral("d")},
                      ReadCase{"lineWithoutEquals", "1", "no equals sign here", "d", QStringLiteral("d")},
                      ReadCase{"windows1252Byte", "Other", "Latin", "d", QStringLiteral("caf\u00e9")},
                      ReadCase{"utf8", "Other", "Utf8", "d", QStringLiteral("caf\u00e9")}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(IniFile, ValuesAndDefaultsAreCutTo254Characters) {
  TempIni t;
  const QString longValue(300, QLatin1Char('v'));
  const INIFile ini = iniAt(t.path, QStringLiteral("1"));
  EXPECT_EQ(ini.GetString(QStringLiteral("Anti-Idle"), longValue), longValue.left(254));
  ASSERT_TRUE(ini.WriteString(QStringLiteral("Anti-Idle"), longValue));
  EXPECT_EQ(ini.GetString(QStringLiteral("Anti-Idle"), QString()), longValue.left(254));
  EXPECT_TRUE(t.read().contains(longValue.toUtf8()));  // stored whole, cut only when read

  // A character outside the basic plane straddling the cut is dropped whole.
  const QString astral = QString(253, QLatin1Char('a')) + QStringLiteral("\U0001F600");
  ASSERT_TRUE(ini.WriteString(QStringLiteral("Astral"), astral));
  EXPECT_EQ(ini.GetString(QStringLiteral("Astral"), QString()), QString(253, QLatin1Char('a')));
}

TEST(IniFile, ValueWithSurroundingBlanksReadsBackTrimmed) {
  TempIni t;
  const INIFile ini = iniAt(t.path, QStringLiteral("1"));
  ASSERT_TRUE(ini.WriteString(QStringLiteral("Home Channel"), QStringLiteral("  Op Test  ")));
  EXPECT_EQ(ini.GetString(QStringLiteral("home channel"), QStringLiteral("d")), QStringLiteral("Op Test"));
}

TEST(IniFile, WritesReplaceInPlaceAppendToSectionAndAddSectionsAtTheEnd) {
  TempIni t;
  t.write("; keep me\r\n[1]\r\nServer=old\r\nUsername=me\r\n\r\n[2]\r\nServer=two\r\n");
  INIFile ini = iniAt(t.path, QStringLiteral("1"));
  ASSERT_TRUE(ini.WriteString(QStringLiteral("SERVER"), QStringLiteral("new")));
  ASSERT_TRUE(ini.WriteString(QStringLiteral("Product"), QStringLiteral("RATS")));
  ini.SectionName = QStringLiteral("3");
  ASSERT_TRUE(ini.WriteString(QStringLiteral("Server"), QStringLiteral("three")));
  EXPECT_EQ(t.read(), QByteArray("; keep me\r\n[1]\r\nServer=new\r\nUsername=me\r\nProduct=RATS\r\n\r\n"
                                 "[2]\r\nServer=two\r\n\r\n[3]\r\nServer=three\r\n"));
}

TEST(IniFile, RemoveSectionTakesItsHeaderAndLinesAndKeepsEveryOtherByte) {
  const QByteArray file = "; keep me\r\n[1]\r\nServer=one\r\n\r\n[2]\r\nServer=two\r\n; its note\r\n[3]\r\nServer=3";
  const struct {
    const char* section;
    QByteArray after;
  } cases[] = {
      {"2", "; keep me\r\n[1]\r\nServer=one\r\n\r\n[3]\r\nServer=3"},
      {"3", "; keep me\r\n[1]\r\nServer=one\r\n\r\n[2]\r\nServer=two\r\n; its note\r\n"},
      {"1", "; keep me\r\n[2]\r\nServer=two\r\n; its note\r\n[3]\r\nServer=3"},
      {"4", file},
  };
  for (const auto& c : cases) {
    TempIni t;
    t.write(file);
    const INIFile ini = iniAt(t.path, QString::fromLatin1(c.section));
    EXPECT_EQ(ini.SectionNames(), (QStringList{"1", "2", "3"}));
    EXPECT_TRUE(ini.RemoveSection()) << c.section;
    EXPECT_EQ(t.read(), c.after) << c.section;
    EXPECT_FALSE(ini.SectionExists()) << c.section;
  }
  TempIni none;
  EXPECT_TRUE(iniAt(none.path, QStringLiteral("2")).RemoveSection());
  EXPECT_FALSE(QFileInfo::exists(none.path)) << "no file is made to remove nothing from";
}

TEST(IniFile, LineBreaksInAValueAreDroppedSoTheFileReadsBackAsWritten) {
  TempIni t;
  const INIFile ini = iniAt(t.path, QStringLiteral("1"));
  ASSERT_TRUE(ini.WriteString(QStringLiteral("Anti-Idle"), QStringLiteral("one\r\ntwo\n[2]\nServer=evil")));
  ASSERT_TRUE(ini.WriteString(QStringLiteral("Server"), QStringLiteral("good")));
  EXPECT_EQ(ini.GetString(QStringLiteral("Anti-Idle"), QString()), QStringLiteral("onetwo[2]Server=evil"));
  EXPECT_EQ(ini.GetString(QStringLiteral("Server"), QString()), QStringLiteral("good"));
  EXPECT_EQ(t.read().count('\n'), 3);
}

TEST(IniFile, FailedWritesChangeNothingAndReportFalse) {
  TempIni t;
  // The folder does not exist: nothing is written, reads give the default.
  const INIFile missing = iniAt(t.dir.filePath(QStringLiteral("no/such/Config.ini")), QStringLiteral("1"));
  EXPECT_FALSE(missing.WriteString(QStringLiteral("Server"), QStringLiteral("x")));
  EXPECT_EQ(missing.GetString(QStringLiteral("Server"), QStringLiteral("d")), QStringLiteral("d"));

  // Something that exists but cannot be read as a file is never replaced by a fresh one.
  ASSERT_TRUE(QDir(t.dir.path()).mkdir(QStringLiteral("Config.ini")));
  const INIFile unreadable = iniAt(t.path, QStringLiteral("1"));
  EXPECT_FALSE(unreadable.WriteString(QStringLiteral("Server"), QStringLiteral("x")));
  EXPECT_TRUE(QFileInfo(t.path).isDir());
}

}  // namespace

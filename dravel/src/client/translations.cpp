// SPDX-License-Identifier: GPL-3.0-or-later
#include "client/translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QTranslator>

namespace dravel {

namespace {

// Joins the folder and the file name for a language, so "de_AT" names dravel_de_AT.qm inside
// `folder`.
QString qmFile(const QString& folder, const QString& language) {
  return QDir(folder).filePath(QStringLiteral("dravel_%1.qm").arg(language));
}

}  // namespace

QString translationsFolder() {
  const QDir program(QCoreApplication::applicationDirPath());
  const QString beside = program.filePath(QStringLiteral("translations"));
  // The folder beside the program wins when it exists; otherwise the relative install path is
  // returned cleaned, even if absent, and then no file is found and English is shown.
  if (QFileInfo(beside).isDir()) return beside;
  return QDir::cleanPath(program.filePath(QStringLiteral(DRAVEL_BIN_TO_TRANSLATIONS)));
}

QString pickLanguage(const QStringList& languages, const QString& folder) {
  for (QString language : languages) {
    // QLocale gives tags like "de-AT" while the file names use underscores.
    language.replace(u'-', u'_');
    // English or C stops the whole search, so a later language is never tried: ["en-US", "de"]
    // gives English even if dravel_de.qm exists.
    if (language == u"C" || language.startsWith(u"en")) return {};
    // "de_AT" is served by dravel_de_AT.qm, else by dravel_de.qm.
    for (QString candidate = language; !candidate.isEmpty();) {
      if (QFileInfo::exists(qmFile(folder, candidate))) return candidate;
      // Each pass drops the last part: "de_AT" tries "de", then an empty candidate ends the loop
      // and the next language is tried.
      const qsizetype cut = candidate.lastIndexOf(u'_');
      candidate = cut < 0 ? QString() : candidate.left(cut);
    }
  }
  return {};
}

QString installTranslations(QCoreApplication& app, const QLocale& locale) {
  const QString folder = translationsFolder();
  const QString language = pickLanguage(locale.uiLanguages(), folder);
  if (language.isEmpty()) return {};
  auto* own = new QTranslator(&app);
  // A picked language whose file fails to load leaves English, with no translator installed.
  if (!own->load(qmFile(folder, language))) {
    delete own;
    return {};
  }
  // Qt's own texts are optional: without a qtbase file for the language, Dravel's texts are
  // translated and Qt's stay English.
  auto* qt = new QTranslator(&app);
  if (qt->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    QCoreApplication::installTranslator(qt);
  else
    delete qt;
  // Installed last, so Qt consults Dravel's translator before Qt's own.
  QCoreApplication::installTranslator(own);
  return language;
}

}  // namespace dravel

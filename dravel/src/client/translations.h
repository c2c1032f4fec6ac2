// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The window's language: Dravel's own texts from dravel_<language>.qm and Qt's
// (standard buttons, text field menus) from Qt's translations, for the first of
// the user's languages (LANGUAGE, LC_ALL, LANG) that Dravel speaks. English is
// the language of the source and needs no file.

#include <QLocale>
#include <QString>
#include <QStringList>

class QCoreApplication;

namespace dravel {

// Where the .qm files lie: translations/ beside the program (the build tree),
// else the installed share/dravel/translations relative to the program.
QString translationsFolder();

// The language to show for `languages` (most wanted first, as
// QLocale::uiLanguages gives them): the first that is English or has a
// dravel_<language>.qm in `folder`; empty for English.
QString pickLanguage(const QStringList& languages, const QString& folder);

// Installs the translators for the user's languages; returns the language
// picked ("" for English).
QString installTranslations(QCoreApplication& app, const QLocale& locale = QLocale::system());

}  // namespace dravel

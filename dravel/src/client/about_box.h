// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QMessageBox;
class QWidget;

namespace dravel {

// The program's version, as the project's release names it.
QString dravelVersion();

// Opens (without waiting) a box naming the program, its version, the Qt it
// runs on and its licence; it goes when closed. Object name "aboutBox".
QMessageBox* openAboutBox(QWidget* parent);

}  // namespace dravel

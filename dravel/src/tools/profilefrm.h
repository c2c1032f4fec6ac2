// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "tools/display_text.h"

#include <QDialog>
#include <QHash>

class QPlainTextEdit;
class QPushButton;

namespace dravel {

// Shows an account's profile (sex, location, description) as the answers to
// its key request arrive, and lets the user change it when it is the answering
// bot's own account. Set asks the owner to write the three keys, in order,
// through the component at index BotID, then closes; OK closes. Closing
// deletes the dialog.
class profilefrm : public QDialog {
  Q_OBJECT

public:
  explicit profilefrm(QWidget* parent = nullptr);

  // Index of the component Set writes through; 0 until the dialog is editable.
  qint16 BotID = 0;
  // The account Set writes for; empty until the description arrives.
  QString AccountName;

  // One answer of the component at index `answeringIndex` to the request for
  // `profileUser`, that bot logged on as `myName`. The description, which is
  // asked for last, shows the dialog.
  void KeyReturn(const QString& KeyName, const QString& KeyValue, const QString& profileUser, const QString& myName,
                 qint16 answeringIndex);

  bool editable() const;
  // The boxes' texts, line breaks as CR LF; a value left as it was shown, as
  // it was received.
  QString gender() const;
  QString location() const;
  QString description() const;

signals:
  void WriteKey(qint16 BotID, const QString& Username, const QString& KeyName, const QString& KeyValue);

private:
  void cmdset_Click();
  // Server text is shown made safe (shownText); what was received is kept.
  void showValue(QPlainTextEdit* box, const QString& value, TextPlace place);
  QString fromBox(const QPlainTextEdit* box) const;

  struct Received {
    QString value;  // as the server sent it
    QString shown;  // as the box showed it
  };
  QHash<const QPlainTextEdit*, Received> received;

  QPlainTextEdit* txtuser;
  QPlainTextEdit* txtgender;
  QPlainTextEdit* txtloc;
  QPlainTextEdit* txtdesc;
  QPushButton* cmdset;
};

}  // namespace dravel

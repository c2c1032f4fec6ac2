#pragma once

#include <QDialog>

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
  // The boxes' texts, line breaks as CR LF.
  QString gender() const;
  QString location() const;
  QString description() const;

signals:
  void WriteKey(qint16 BotID, const QString& Username, const QString& KeyName, const QString& KeyValue);

private:
  void cmdset_Click();

  QPlainTextEdit* txtuser;
  QPlainTextEdit* txtgender;
  QPlainTextEdit* txtloc;
  QPlainTextEdit* txtdesc;
  QPushButton* cmdset;
};

}  // namespace dravel
